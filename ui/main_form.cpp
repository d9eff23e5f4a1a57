/*
 * Builds the main window and wires its controls to their handlers. The constructor fixes the
 * twips-to-pixel scale, lets four builder methods place the controls, sets up the timers and then
 * runs Form_Load, which takes the program folder and fills the controls. There is no layout
 * manager: positions are given in twips and converted through tw_, so the scale has to be set
 * before a control is placed. Controls get object names as they are built, and button() and
 * control() find them again by those names. Most clicks pass through guarded(), which turns a
 * ProgramEnd exception into an orderly end.
 */
#include "ui/main_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "batch/program_state.h"
#include "ui/fonts.h"
#include "ui/picture_box.h"
#include "ui/results_grid.h"

namespace varnel {
namespace {

// A small picture of an answer sheet for the corner of the window, drawn at the screen's
// device pixel ratio.
QPixmap sheetPicture(int width, int height, qreal ratio) {
    // The pixmap is allocated in device pixels but painted in logical ones: at ratio 2 a 60 x 80
    // picture holds 120 x 160 pixels. The ratio must be set before the painter opens, or the
    // drawing would fill only a quarter of it.
    QPixmap pixmap(QSize(width, height) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 90), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 2.5, width - 5, height - 5));
    // Eight rows share the height less a margin of 12. A height of 80 gives a step of 8.5, so the
    // last row starts at 5 + 7 * 8.5 = 64.5 and its circles end at 69.5, inside the sheet.
    const double step = (height - 12) / 8.0;
    for (int row = 0; row < 8; ++row) {
        p.setBrush(QColor(40, 40, 90));
        p.drawRect(QRectF(5, 7 + row * step, 4, 2));
        for (int col = 0; col < 4; ++col) {
            // One filled circle per row, moving right and starting over after four: row 5 fills
            // column 1.
            p.setBrush(col == row % 4 ? QColor(40, 40, 90) : Qt::white);
            p.drawEllipse(QRectF(14 + col * (width - 20) / 4.0, 5 + row * step, 5, 5));
        }
    }
    return pixmap;
}

}  // namespace

// operator_ is created before state_, which keeps a reference to it. The flags leave the title bar
// without minimize and maximize buttons.
MainForm::MainForm(const QString& programDir, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      operator_(std::make_unique<MainFormOperator>(*this)),
      state_(std::make_unique<ProgramState>(*operator_)) {
    // There are 1440 twips to an inch, so 96 dots per inch gives 15 twips per pixel. This comes
    // before the first tw_.px() or tw_.rect(); without a usable screen tw_ keeps its own default.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen && screen->logicalDotsPerInchX() > 0)
        tw_.perPixel = 1440.0 / screen->logicalDotsPerInchX();
    clock_.start();
    installFontFallbacks();
    // Set before Form_Load, because a folder that is already in use makes it call endProgram, and
    // that calls onEnd while the constructor is still running.
    onEnd = [](int code) { QCoreApplication::exit(code); };
    state_->ProgramDir = programDir;

    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Varnel USB Sürüm 5.09"));
    // At 15 twips per pixel this is 1018 x 619 pixels. The size stays fixed for the operator;
    // Command2_Click shrinks the window by fixing ever smaller sizes.
    setFixedSize(tw_.px(kFormWidthTwips), tw_.px(kFormHeightTwips));
    setAutoFillBackground(true);
    buildUpperArea();
    buildGridArea();
    buildButtons();
    buildSettingsPanel();

    // Both timers must exist before Form_Load, since endProgram stops them without a null test.
    // Only Timer2 is started here, and its interval of one second is replaced by the one from the
    // settings when the panel is accepted.
    Timer1_ = new QTimer(this);
    Timer1_->setInterval(1000);
    Timer2_ = new QTimer(this);
    Timer2_->setInterval(1000);
    connect(Timer1_, &QTimer::timeout, this, [this] { state_->ticks.tick(); });
    connect(Timer2_, &QTimer::timeout, this, [this] {
        state_->ticks.tick();
        // The sender works on a thread of its own; its count is shown as it changes.
        if (state_->center)
            if (auto* l = findChild<QLabel*>(QStringLiteral("LabelMerkez")))
                l->setText(state_->center->statusText());
    });
    Timer2_->start();
    // Gathers the rows of a fast reader into one reload. If a sheet is accepted 40 ms after the
    // last refresh, Command1_Click starts this timer; sheets that arrive while it runs add
    // nothing, and one refresh then shows them all.
    gridRefresh_ = new QTimer(this);
    gridRefresh_->setSingleShot(true);
    gridRefresh_->setInterval(100);
    connect(gridRefresh_, &QTimer::timeout, this, [this] { refreshGrid(true); });
    connect(button(QStringLiteral("Command6")), &QAbstractButton::clicked, this,
            [this] { guarded([this] { Command6_Click(); }); });

    if (screen) {
        // Uses the area left free by task bars. With 1920 x 1040 available and a window of 1018 x
        // 619, the centres are (959, 519) and (508, 309), so the window moves to (451, 210).
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    // Has to come last: it reads ProgramDir, sets the controls from the settings, attaches the
    // grid and fills the form list, so all of these must already be in place.
    Form_Load();
}

// This body runs while the members are still alive. After it state_ goes, then operator_, and the
// child widgets last, deleted by the QWidget base.
MainForm::~MainForm() {
    // Closing the window moves the focus out of the form list, whose edited text then
    // raises "activated"; this window is gone by then.
    Combo1_->disconnect(this);
    // The grid's queries must end before the database closes.
    detachGrid();
    // The form list loses its focus as the children go, after the window's own members: its
    // handlers must not draw a preview into them.
    disconnect(Combo1_, nullptr, this, nullptr);
}

// Refers to the live settings, which Command4_Click changes in place. The reference must not
// outlive the window.
const Settings& MainForm::settings() const {
    return state_->settings;
}

// The object name is the key that button() and control() search by, so renaming a control means
// changing each lookup of it too.
void MainForm::name(QWidget* widget, const QString& objectName) {
    widget->setObjectName(objectName);
}

// The parent owns the label, and the caller must place it, as no layout does.
QLabel* MainForm::label(const QString& objectName, const QString& caption, QWidget* parent) {
    auto* l = new QLabel(caption, parent);
    name(l, objectName);
    l->setFont(labelFont());
    l->setAutoFillBackground(true);
    return l;
}

QPushButton* MainForm::command(const QString& objectName, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    name(b, objectName);
    b->setFont(buttonFont());
    // A focused push button with autoDefault on would take Enter for itself. With it off the key
    // reaches keyPressEvent, which clicks defaultButton_.
    b->setAutoDefault(false);
    return b;
}

QGroupBox* MainForm::frame(const QString& caption, QWidget* parent) {
    auto* g = new QGroupBox(caption, parent);
    g->setFont(labelFont());
    return g;
}

QRadioButton* MainForm::option2(int index, const QString& caption, QWidget* parent) {
    auto* b = new QRadioButton(caption, parent);
    name(b, QStringLiteral("Option2_%1").arg(index));
    Option2_[index] = b;
    // clicked is raised by a press or click(), not by setChecked(), so checking an option from
    // code does not run Option2_Click.
    connect(b, &QRadioButton::clicked, this, [this, index] { Option2_Click(index); });
    return b;
}

void MainForm::buildUpperArea() {
    Frame23_ = new QFrame(this);
    name(Frame23_, QStringLiteral("Frame23"));
    Frame23_->setFrameShape(QFrame::StyledPanel);
    Frame23_->setAutoFillBackground(true);
    // Children of this frame are placed relative to its corner, not the window's. It ends at 60 +
    // 2520 = 2580 twips, just above the grid at 2640.
    Frame23_->setGeometry(tw_.rect(120, 60, kFormWidthTwips - 240, 2520));
    QWidget* up = Frame23_;

    label(QStringLiteral("Label5"), QStringLiteral("Form Dosyası "), up)
        ->setGeometry(tw_.rect(120, 180, 1500, 330));
    Combo1_ = new QComboBox(up);
    name(Combo1_, QStringLiteral("Combo1"));
    Combo1_->setEditable(true);
    // Otherwise Enter would add the typed text as an item, and refreshForms would find the list
    // different from the forms in the folder.
    Combo1_->setInsertPolicy(QComboBox::NoInsert);
    // The text is what the operator typed: a completed name would start a batch on a form
    // that was not asked for.
    Combo1_->setCompleter(nullptr);
    Combo1_->setFont(labelFont());
    Combo1_->setGeometry(tw_.rect(1680, 120, 3000, 390));
    Combo1_->installEventFilter(this);
    // The line edit holds the focus while the operator types, so the box alone would not see the
    // key release that eventFilter waits for. It exists only once the box is editable.
    Combo1_->lineEdit()->installEventFilter(this);
    // Runs at each keystroke. showPreview clears the picture first, so a name that cannot be read
    // leaves it empty.
    connect(Combo1_, &QComboBox::editTextChanged, this,
            [this](const QString& text) { guarded([&] { showPreview(text); }); });
    // Choosing the entry already shown does not change the text, so editTextChanged stays silent;
    // this reads the form again in that case.
    connect(Combo1_, &QComboBox::activated, this,
            [this] { guarded([&] { showPreview(Combo1_->currentText()); }); });

    auto pair = [&](const QString& captionName, const QString& caption, const QString& valueName,
                    double top) {
        label(captionName, caption, up)->setGeometry(tw_.rect(120, top, 1500, 330));
        QLabel* value = label(valueName, QString(), up);
        // Ends at 1680 + 5400 = 7080 twips, short of the preview at 7320. A wider value would run
        // under the picture.
        value->setGeometry(tw_.rect(1680, top, 5400, 330));
        return value;
    };
    pair(QStringLiteral("Label8"), QStringLiteral("Veri Dosyası "), QStringLiteral("Label13"), 720);
    pair(QStringLiteral("Label14"), QStringLiteral("Makine Adı"), QStringLiteral("Label12"), 1140);
    // The indexes do not follow one pattern: [1] is the caption of the count in [0], while [2] is
    // the caption of the count in [3].
    Label2_[1] = label(QStringLiteral("Label2_1"), QStringLiteral("Kağıt Sayısı"), up);
    Label2_[1]->setGeometry(tw_.rect(120, 1560, 1500, 330));
    Label2_[0] = label(QStringLiteral("Label2_0"), QStringLiteral("0"), up);
    Label2_[0]->setGeometry(tw_.rect(1680, 1560, 1500, 330));
    // Beside the sheet count: the sheets that still wait for the results center.
    QLabel* center = label(QStringLiteral("LabelMerkez"), QString(), up);
    center->setGeometry(tw_.rect(3240, 1560, 3960, 330));
    center->hide();
    Label2_[2] = label(QStringLiteral("Label2_2"), QStringLiteral("Hatalı Sayısı"), up);
    Label2_[2]->setGeometry(tw_.rect(120, 1980, 1500, 330));
    Label2_[3] = label(QStringLiteral("Label2_3"), QStringLiteral("0"), up);
    Label2_[3]->setGeometry(tw_.rect(1680, 1980, 1500, 330));
    Label2_[2]->hide();
    Label2_[3]->hide();

    // The preview, and its hidden background copy.
    Picture1_ = new PictureBox(up);
    name(Picture1_, QStringLiteral("Picture1"));
    // drawBox converts this size back to twips and hands it to boxPoints, so the boxes are laid
    // out for whatever size is set here.
    Picture1_->setGeometry(tw_.rect(7320, 120, 1575, 2295));
    Picture1_->setBackColour(Qt::white);
    Picture2_ = new PictureBox(up);
    name(Picture2_, QStringLiteral("Picture2"));
    Picture2_->setGeometry(Picture1_->geometry());
    Picture2_->setBackColour(Qt::white);
    Picture2_->hide();

    auto* cetvel = frame(QStringLiteral("Cetvel"), up);
    name(cetvel, QStringLiteral("Frame14"));
    cetvel->setGeometry(tw_.rect(9120, 120, 1800, 700));
    Check6_ = new QCheckBox(QStringLiteral("Kullanılsın"), cetvel);
    name(Check6_, QStringLiteral("Check6"));
    Check6_->setGeometry(tw_.rect(120, 300, 1500, 330));
    cetvel->hide();
    for (const char16_t* hidden : {u"Text6", u"Text7", u"Text8"}) {
        auto* t = new QLineEdit(up);
        name(t, QString::fromUtf16(hidden));
        t->hide();
    }
    label(QStringLiteral("Label1"), QString(), up)->hide();

    auto* image = new QLabel(up);
    name(image, QStringLiteral("Image1"));
    image->setGeometry(tw_.rect(10200, 240, 900, 1200));
    // The picture is drawn to the label's size, so the geometry must be set first.
    image->setPixmap(sheetPicture(image->width(), image->height(), image->devicePixelRatioF()));
    Label2_[4] = label(QStringLiteral("Label2_4"), QStringLiteral("Telefonlar :"), up);
    Label2_[4]->setGeometry(tw_.rect(11400, 240, 3000, 330));
    // The maker's numbers go here; no number is made up that someone might have.
    Label2_[5] = label(QStringLiteral("Label2_5"), QString(), up);
    Label2_[5]->setGeometry(tw_.rect(11400, 660, 3000, 330));
    Label2_[6] = label(QStringLiteral("Label2_6"), QString(), up);
    Label2_[6]->setGeometry(tw_.rect(11400, 1080, 3000, 330));
    Label2_[7] = label(QStringLiteral("Label2_7"), QString(), up);
    Label2_[7]->setGeometry(tw_.rect(11400, 1500, 3000, 330));
    Label2_[7]->hide();
}

void MainForm::buildGridArea() {
    DBGrid1_ = new ResultsGrid(this);
    name(DBGrid1_, QStringLiteral("DBGrid1"));
    // resizeEvent subtracts the same 405 twips for the grid, Data1 and Picture3; change the margin
    // in both places. The three are stacked: the grid ends at 2640 + 2820 = 5460, where Data1
    // begins. The grid has no model yet; Form_Load attaches it.
    DBGrid1_->setGeometry(tw_.rect(120, 2640, kFormWidthTwips - 405, 2820));
    DBGrid1_->setFont(displayFont());
    DBGrid1_->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1_->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1_->verticalHeader()->setDefaultSectionSize(tw_.px(330));
    DBGrid1_->verticalHeader()->hide();
    DBGrid1_->horizontalHeader()->setFont(labelFont());

    // The data control: moves through the records and shows the record counter.
    Data1_ = new QWidget(this);
    name(Data1_, QStringLiteral("Data1"));
    Data1_->setGeometry(tw_.rect(120, 5460, kFormWidthTwips - 405, 360));
    Data1_->setAutoFillBackground(true);
    const int h = Data1_->height();
    const std::pair<const char16_t*, int> moves[] = {{u"|◀", 0}, {u"◀", 1}, {u"▶", 2}, {u"▶|", 3}};
    int x = 0;
    for (const auto& [caption, move] : moves) {
        auto* b = new QToolButton(Data1_);
        b->setText(QString::fromUtf16(caption));
        // At least a little wider than the bar is high, and wider still if the style needs room
        // for the arrow. x adds up the real widths, so the caption can start after the last
        // button.
        const int width = std::max(h + 6, b->sizeHint().width());
        b->setGeometry(x, 0, width, std::max(h, b->sizeHint().height()));
        x += width;
        connect(b, &QToolButton::clicked, this, [this, m = move] {
            // Asked for at each click, because the grid is detached and attached again around a
            // batch start.
            QAbstractItemModel* model = DBGrid1_->model();
            if (!model || model->rowCount() == 0) return;
            const int last = model->rowCount() - 1;
            const int row = DBGrid1_->currentIndex().isValid() ? DBGrid1_->currentIndex().row() : 0;
            // The target is held within the rows: with ten rows, next on row 9 gives min(9, 10) =
            // 9, and previous on row 0 stays at 0. Without a current row the count starts at 0, so
            // next selects row 1.
            const int target = m == 0   ? 0
                               : m == 1 ? std::max(0, row - 1)
                               : m == 2 ? std::min(last, row + 1)
                                        : last;
            DBGrid1_->selectRow(target);
        });
    }
    Data1Caption_ = label(QStringLiteral("Data1Caption"), QString(), Data1_);
    Data1Caption_->setGeometry(x + 8, 0, Data1_->width() - x - 8, h);

    // The sheet display: the ruler and the texts of the last accepted sheet, below the grid
    // where the operator sees it while the grid fills.
    Picture3_ = new PictureBox(this);
    name(Picture3_, QStringLiteral("Picture3"));
    Picture3_->setFont(displayFont());
    Picture3_->setGeometry(tw_.rect(120, 5880, kFormWidthTwips - 405, 2460));
    Picture3_->setBackColour(QColor(0x00, 0xFF, 0xFF));
}

void MainForm::buildButtons() {
    // The order of this table is the order of the buttons from left to right.
    struct Def {
        const char16_t* name;
        const char16_t* caption;
    } defs[] = {{u"Command6", u"Besle"}, {u"Command5", u"Formlar"}, {u"Command13", u"&Sil"},
                {u"Command12", u"&Dur"}, {u"Command1", u"&Oku"},    {u"Command3", u"&Ayarlar"},
                {u"Command2", u"Çı&kış"}};
    double left = 120;
    // Seven buttons and six gaps of 120 fill the grid's width: (14865 - 720) / 7 is about 2020.7
    // twips, and the last button ends at 14985, level with the grid. Another button in the table
    // means changing both the 7 and the 6.
    const double width = (kFormWidthTwips - 405 - 6 * 120) / 7;
    for (const Def& d : defs) {
        QPushButton* b = command(QString::fromUtf16(d.name), QString::fromUtf16(d.caption));
        b->setGeometry(tw_.rect(left, 8460, width, 600));
        b->setStyleSheet(QStringLiteral("QPushButton { background-color: #E0E0E0; }"));
        left += width + 120;
    }
    command(QStringLiteral("Command9"), QStringLiteral("K&omut"))->hide();
    command(QStringLiteral("Command8"), QStringLiteral("Command8"))->hide();
    button(QStringLiteral("Command12"))->setEnabled(false);
    // keyPressEvent clicks whatever defaultButton_ points to, and the settings panel moves it to
    // Command4_3 while open. The cast below holds because command() creates QPushButtons.
    defaultButton_ = button(QStringLiteral("Command1"));
    static_cast<QPushButton*>(defaultButton_)->setDefault(true);

    // guarded() keeps a ProgramEnd thrown by a handler from escaping into Qt's event loop and ends
    // the program with code 1. Once the program has ended it runs no further handler.
    connect(button(QStringLiteral("Command1")), &QAbstractButton::clicked, this,
            [this] { guarded([this] { Command1_Click(); }); });
    connect(button(QStringLiteral("Command2")), &QAbstractButton::clicked, this,
            [this] { guarded([this] { Command2_Click(); }); });
    connect(button(QStringLiteral("Command3")), &QAbstractButton::clicked, this,
            [this] { guarded([this] { Command3_Click(); }); });
    connect(button(QStringLiteral("Command5")), &QAbstractButton::clicked, this,
            [this] { guarded([this] { Command5_Click(); }); });
    connect(button(QStringLiteral("Command12")), &QAbstractButton::clicked, this,
            [this] { Command12_Click(); });
    connect(button(QStringLiteral("Command13")), &QAbstractButton::clicked, this,
            [this] { guarded([this] { Command13_Click(); }); });
}

// Searches all descendants, so buttons inside the settings panel are found too. An unknown name,
// or a widget that is not a button, gives null, and callers here use the result without testing
// it.
QAbstractButton* MainForm::button(const QString& objectName) const {
    return findChild<QAbstractButton*>(objectName);
}

// For controls of any type, such as the labels that button() would not return.
QWidget* MainForm::control(const QString& objectName) const {
    return findChild<QWidget*>(objectName);
}

}  // namespace varnel
