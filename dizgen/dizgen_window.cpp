/*
 * Builds the designer's main window and keeps it in step with the one Designer that its panels
 * share. Edits go into the Designer, and its signals come back: changed and cleanChanged refresh
 * the title, changed also rebuilds the findings list, and selectionChanged turns the view to the
 * side of the selected window. The constructor gives the Designer its checks and a first document,
 * then creates the widgets, then the actions and menus. Commands live in one table of named
 * actions, which the menus and the shortcut list look up afterwards.
 */
#include "dizgen/dizgen_window.h"

#include <QAction>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "dizgen/ask.h"
#include "dizgen/form_grid.h"
#include "dizgen/header_panel.h"
#include "dizgen/line_preview.h"
#include "dizgen/sheet_pane.h"
#include "dizgen/window_panel.h"
#include "dizgen/window_table.h"
#include "settings/settings_file.h"

namespace varnel::dizgen {
namespace {

// With `resizable` the widget is stretched to the area's width; without it the widget keeps its
// own size and the area scrolls over it.
QScrollArea* scrolled(QWidget* w, bool resizable) {
    auto* area = new QScrollArea;
    area->setWidget(w);
    area->setWidgetResizable(resizable);
    area->setFrameShape(QFrame::NoFrame);
    // A panel follows the width it is given; only the grid scrolls both ways.
    if (resizable) area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
}

}  // namespace

// batchStart_ is declared before designer_, so it exists before the callbacks below are stored and
// is destroyed after the Designer that holds them.
DizgenWindow::DizgenWindow(const QString& programDir, QWidget* parent)
    : QMainWindow(parent), programDir_(programDir), batchStart_(programDir) {
    setObjectName(QStringLiteral("Dizgen"));
    designer_.setReaderLimits(
        {batchStart_.readerName(),
         [this](const FormDefinition& form) { return batchStart_.refusals(form); },
         [this](const FormDefinition& form) { return batchStart_.otherReaders(form); }});
    // The empty path marks the starting form as never saved, so the first save asks for a file
    // name.
    designer_.reset(templateDocument(formTemplates().back()), QString());
    buildLayout();
    buildActions();
    const Settings settings = readSettingsFile(programDir_);
    // Has to follow buildLayout, which creates preview_. An empty string is passed when the
    // settings turn the separator off.
    preview_->setSeparator(settings.separatorOn() ? settings.separatorText : QString());
    connect(&designer_, &Designer::changed, this, [this] {
        refreshTitle();
        refreshFindings();
    });
    connect(&designer_.undoStack(), &QUndoStack::cleanChanged, this, &DizgenWindow::refreshTitle);
    connect(&designer_, &Designer::selectionChanged, this, &DizgenWindow::followSelection);
    // The document was put in before the signals were connected, so the first title and findings
    // are filled in by hand.
    refreshTitle();
    refreshFindings();
    // Qt's usual logical DPI of 96 gives 1400 by 900; at 144 the factor is 1.5 and the window
    // becomes 2100 by 1350.
    const double scale = logicalDpiX() / 96.0;
    resize(int(1400 * scale), int(900 * scale));
}

DizgenWindow::~DizgenWindow() = default;

void DizgenWindow::buildLayout() {
    grid_ = new FormGrid(designer_);
    sides_ = new QTabBar;
    sides_->setObjectName(QStringLiteral("Sides"));
    sides_->addTab(QStringLiteral("Ön yüz"));
    sides_->addTab(QStringLiteral("Arka yüz"));
    sides_->setFocusPolicy(Qt::NoFocus);
    // Connected after the tabs are added: the first addTab makes its tab current and emits
    // currentChanged, and the handler uses sheetPane_, which is still null at this point.
    connect(sides_, &QTabBar::currentChanged, this, [this](int tab) {
        grid_->setSide(tab == 1 ? Side::Back : Side::Front);
        sheetPane_->setSide(tab == 1 ? Side::Back : Side::Front);
    });
    gridArea_ = scrolled(grid_, false);
    gridArea_->setBackgroundRole(QPalette::Window);
    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    directionNote_ = new QLabel(
        QStringLiteral("Ters form (T): kağıt okuyucuya 180° dönük girer. Izgara satırları ve "
                       "pozisyonları dosyada yazıldığı gibi gösterir."));
    directionNote_->setObjectName(QStringLiteral("DirectionNote"));
    directionNote_->setWordWrap(true);
    leftLayout->addWidget(sides_);
    leftLayout->addWidget(directionNote_);
    leftLayout->addWidget(gridArea_, 1);

    windowPanel_ = new WindowPanel(designer_);
    headerPanel_ = new HeaderPanel(designer_);
    // The order of the tabs matters: buildActions and the propertiesWanted handler open them by
    // number, 0 for the window's properties and 1 for the form's.
    panels_ = new QTabWidget;
    panels_->setObjectName(QStringLiteral("Panels"));
    panels_->addTab(scrolled(windowPanel_, true), QStringLiteral("Pencere"));
    panels_->addTab(scrolled(headerPanel_, true), QStringLiteral("Form"));
    sheetPane_ = new SheetPane(designer_);
    auto* sheetTab = new QWidget;
    auto* sheetLayout = new QVBoxLayout(sheetTab);
    auto* sheetButtons = new QHBoxLayout;
    auto* pdf = new QPushButton(QStringLiteral("PDF olarak kaydet (Ctrl+E)"));
    pdf->setObjectName(QStringLiteral("SavePdf"));
    auto* print = new QPushButton(QStringLiteral("Yazdır (Ctrl+P)"));
    print->setObjectName(QStringLiteral("Print"));
    // The lambda drops the bool that clicked carries and leaves the path empty, so saveSheetPdf
    // asks for one.
    connect(pdf, &QPushButton::clicked, this, [this] { saveSheetPdf(); });
    connect(print, &QPushButton::clicked, this, &DizgenWindow::printSheetPages);
    sheetButtons->addWidget(pdf);
    sheetButtons->addWidget(print);
    sheetButtons->addStretch(1);
    sheetLayout->addLayout(sheetButtons);
    sheetLayout->addWidget(sheetPane_);
    sheetLayout->addStretch(1);
    panels_->addTab(scrolled(sheetTab, true), QStringLiteral("Kağıt"));

    auto* checks = new QWidget;
    auto* checksLayout = new QVBoxLayout(checks);
    checksLayout->setContentsMargins(0, 0, 0, 0);
    findingsTitle_ = new QLabel;
    findingsTitle_->setObjectName(QStringLiteral("FindingsTitle"));
    findingsTitle_->setWordWrap(true);
    findings_ = new QListWidget;
    findings_->setObjectName(QStringLiteral("Findings"));
    findings_->setWordWrap(true);
    checksLayout->addWidget(findingsTitle_);
    checksLayout->addWidget(findings_, 1);
    // The item is null when the list is cleared, which refreshFindings does on each change. A
    // finding on the form as a whole carries window 0 and leaves the selection alone.
    connect(findings_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item && item->data(Qt::UserRole).toInt() > 0)
            designer_.select(item->data(Qt::UserRole).toInt());
    });
    // Moving through the list only selects windows and keeps the focus here, so the findings can
    // be stepped through by key; activating one goes on to the grid.
    connect(findings_, &QListWidget::itemActivated, this, [this] { grid_->setFocus(); });

    auto* right = new QSplitter(Qt::Vertical);
    right->addWidget(panels_);
    right->addWidget(checks);
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 1);

    auto* top = new QSplitter(Qt::Horizontal);
    top->addWidget(left);
    top->addWidget(right);
    top->setStretchFactor(0, 3);
    top->setStretchFactor(1, 2);

    table_ = new WindowTable(designer_);
    preview_ = new LinePreview(designer_);
    auto* previewBox = new QGroupBox(QStringLiteral("Örnek kağıdın veri satırı"));
    auto* previewLayout = new QVBoxLayout(previewBox);
    auto* previewArea = scrolled(preview_, true);
    previewArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    previewLayout->addWidget(previewArea);
    connect(preview_, &LinePreview::placesChanged, this,
            [this](const std::vector<FieldPlace>& places) {
                windowPanel_->setPlaces(places);
                table_->setPlaces(places);
            });
    // The preview already holds a sample before placesChanged is connected, so its first places
    // are handed over directly.
    windowPanel_->setPlaces(preview_->sample().places);
    table_->setPlaces(preview_->sample().places);

    auto* bottom = new QSplitter(Qt::Horizontal);
    bottom->addWidget(table_);
    bottom->addWidget(previewBox);
    bottom->setStretchFactor(0, 1);
    bottom->setStretchFactor(1, 1);

    auto* whole = new QSplitter(Qt::Vertical);
    whole->addWidget(top);
    whole->addWidget(bottom);
    // Sizes are counted in text heights so that the split follows the font. The splitters treat
    // them as proportions: 36 to 14 gives the upper part 72% of the height, as far as minimum
    // sizes allow.
    const int unit = fontMetrics().height();
    whole->setSizes({36 * unit, 14 * unit});
    right->setSizes({28 * unit, 8 * unit});
    top->setSizes({60 * unit, 30 * unit});
    bottom->setSizes({40 * unit, 50 * unit});
    setCentralWidget(whole);
    // The tab comes to the front first, so that the name field is visible when it takes the focus.
    connect(grid_, &FormGrid::propertiesWanted, this, [this] {
        panels_->setCurrentIndex(0);
        windowPanel_->focusName();
    });
    // The first call creates the status bar.
    statusBar();
}

// Creates the actions from one table, then the menus from a second one that refers to them by
// name. A new command needs a row in the first table and, to appear in a menu, its name in the
// second.
void DizgenWindow::buildActions() {
    struct Def {
        const char16_t* name;
        const char16_t* text;
        QList<QKeySequence> keys;
        std::function<void()> run;
    };
    // A reference to the Designer's own stack, so the undo and redo lambdas may keep using it
    // after this method returns.
    QUndoStack& undo = designer_.undoStack();
    const Def defs[] = {
        {u"new", u"&Yeni...", {QKeySequence::New}, [this] { chooseTemplate(); }},
        {u"open", u"&Aç...", {QKeySequence::Open}, [this] { chooseFile(); }},
        {u"save", u"&Kaydet", {QKeySequence::Save}, [this] { saveForm(); }},
        {u"saveAs", u"&Farklı Kaydet...", {QKeySequence(u"Ctrl+Shift+S"_qs)}, [this] { saveAs(); }},
        {u"savePdf",
         u"PDF olarak kaydet...",
         {QKeySequence(u"Ctrl+E"_qs)},
         [this] { saveSheetPdf(); }},
        {u"print", u"&Yazdır...", {QKeySequence::Print}, [this] { printSheetPages(); }},
        {u"quit", u"Çı&kış", {QKeySequence(u"Ctrl+Q"_qs)}, [this] { close(); }},
        {u"undo", u"&Geri Al", {QKeySequence::Undo}, [&undo] { undo.undo(); }},
        {u"redo",
         u"&Yinele",
         {QKeySequence(u"Ctrl+Y"_qs), QKeySequence(u"Ctrl+Shift+Z"_qs)},
         [&undo] { undo.redo(); }},
        {u"addWindow",
         u"Yeni &Pencere",
         {QKeySequence(Qt::Key_Insert)},
         [this] { addWindowByKey(); }},
        {u"duplicateWindow",
         u"Pencereyi Ç&oğalt",
         {QKeySequence(u"Ctrl+D"_qs)},
         [this] { duplicateWindow(); }},
        {u"deleteWindow",
         u"Pencereyi &Sil",
         {QKeySequence(Qt::Key_Delete)},
         [this] { designer_.removeWindow(designer_.selected()); }},
        {u"front", u"Ö&n Yüz", {QKeySequence(u"Ctrl+1"_qs)}, [this] { showSide(Side::Front); }},
        {u"back", u"A&rka Yüz", {QKeySequence(u"Ctrl+2"_qs)}, [this] { showSide(Side::Back); }},
        {u"grid", u"&Izgara", {QKeySequence(Qt::Key_F6)}, [this] { grid_->setFocus(); }},
        {u"windowProperties",
         u"&Pencere Özellikleri",
         {QKeySequence(Qt::Key_F2)},
         [this] {
             panels_->setCurrentIndex(0);
             windowPanel_->focusName();
         }},
        {u"formProperties",
         u"&Form Bilgileri",
         {QKeySequence(Qt::Key_F4)},
         [this] {
             panels_->setCurrentIndex(1);
             headerPanel_->focusFirst();
         }},
        {u"findings",
         u"&Denetim Listesi",
         {QKeySequence(Qt::Key_F3)},
         [this] { findings_->setFocus(); }},
        {u"windowList",
         u"Pencere &Listesi",
         {QKeySequence(Qt::Key_F7)},
         [this] { table_->setFocus(); }},
        {u"shuffle",
         u"&Rastgele Cevaplar",
         {QKeySequence(Qt::Key_F5)},
         [this] { preview_->shuffle(); }},
        {u"answers",
         u"&Cevapları Yaz",
         {QKeySequence(Qt::Key_F9)},
         [this] { preview_->focusAnswers(); }},
        {u"shortcuts", u"&Kısayollar", {QKeySequence(Qt::Key_F1)}, [this] { showShortcuts(); }},
    };
    for (const Def& d : defs) {
        auto* a = new QAction(QString::fromUtf16(d.text), this);
        // The object name is the key by which action() finds the action, so it must be unique
        // among the window's actions.
        a->setObjectName(QString::fromUtf16(d.name));
        a->setShortcuts(d.keys);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, d.run);
        // Adding the action to the window itself makes its shortcut work whether or not a menu
        // holds it.
        addAction(a);
    }
    auto enableUndo = [this] {
        action(u"undo"_qs)->setEnabled(designer_.undoStack().canUndo());
        action(u"redo"_qs)->setEnabled(designer_.undoStack().canRedo());
    };
    connect(&undo, &QUndoStack::indexChanged, this, enableUndo);
    connect(&undo, &QUndoStack::cleanChanged, this, enableUndo);
    // The signals report only later changes, so the starting state is set by this call.
    enableUndo();
    auto enableWindow = [this] {
        const bool any = designer_.selected() > 0;
        action(u"deleteWindow"_qs)->setEnabled(any);
        // Stricter than for deleting: a line that the designer keeps as it stands has no fields to
        // copy, yet it can be removed.
        action(u"duplicateWindow"_qs)->setEnabled(any && designer_.fields(designer_.selected()));
    };
    connect(&designer_, &Designer::selectionChanged, this, enableWindow);
    // An edit can change whether the selected line has fields while the selection stays the same,
    // so selectionChanged alone is not enough.
    connect(&designer_, &Designer::changed, this, enableWindow);
    enableWindow();

    // A null entry stands for a separator. The names must match those in defs, as action() returns
    // null for an unknown one.
    const struct {
        const char16_t* title;
        std::vector<const char16_t*> actions;
    } menus[] = {
        {u"&Dosya",
         {u"new", u"open", nullptr, u"save", u"saveAs", nullptr, u"savePdf", u"print", nullptr,
          u"quit"}},
        {u"Dü&zen", {u"undo", u"redo", nullptr, u"addWindow", u"duplicateWindow", u"deleteWindow"}},
        {u"&Görünüm",
         {u"front", u"back", u"grid", nullptr, u"windowProperties", u"formProperties", u"findings",
          u"windowList", nullptr, u"shuffle", u"answers"}},
        {u"Y&ardım", {u"shortcuts"}},
    };
    for (const auto& m : menus) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf16(m.title));
        for (const char16_t* name : m.actions) {
            if (name)
                menu->addAction(action(QString::fromUtf16(name)));
            else
                menu->addSeparator();
        }
    }
}

QAction* DizgenWindow::action(const QString& name) const {
    return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

void DizgenWindow::showSide(Side side) {
    sides_->setCurrentIndex(side == Side::Back ? 1 : 0);
    // setCurrentIndex emits currentChanged only when the tab really changes; this call sets the
    // grid's side in either case.
    grid_->setSide(side);
}

void DizgenWindow::followSelection(int window) {
    // When nothing is selected the side in view stays as it is.
    if (window >= 1) showSide(designer_.side(window));
}

void DizgenWindow::refreshTitle() {
    const QString name = designer_.path().isEmpty() ? QStringLiteral("Adsız form")
                                                    : QFileInfo(designer_.path()).fileName();
    // Both values go into a single arg call, so a "%2" inside a file name is not taken for the
    // second placeholder.
    setWindowTitle(
        QStringLiteral("%1%2 — Dizgen").arg(name, designer_.modified() ? u"*"_qs : QString()));
    statusBar()->showMessage(designer_.path().isEmpty() ? QStringLiteral("Kaydedilmemiş yeni form")
                                                        : designer_.path());
}

// Rebuilds the whole list from the Designer's findings, which update has put in order with the
// refusals ahead of the warnings. Each item keeps its window number under UserRole for the
// selection handler in buildLayout.
void DizgenWindow::refreshFindings() {
    directionNote_->setVisible(designer_.form().reversed());
    findings_->clear();
    int refusals = 0;
    for (const Finding& f : designer_.findings()) {
        auto* item = new QListWidgetItem(
            (f.refusal ? QStringLiteral("Okunmaz: ") : QStringLiteral("Uyarı: ")) + f.text);
        item->setData(Qt::UserRole, f.window);
        item->setForeground(f.refusal ? QColor(190, 0, 0) : QColor(150, 90, 0));
        item->setIcon(style()->standardIcon(f.refusal ? QStyle::SP_MessageBoxCritical
                                                      : QStyle::SP_MessageBoxWarning));
        findings_->addItem(item);
        refusals += f.refusal ? 1 : 0;
    }
    // What is not a refusal is a warning: 5 findings with 2 refusals leave 3 warnings.
    const int warnings = static_cast<int>(designer_.findings().size()) - refusals;
    const QString reader =
        designer_.readerLimits().name.isEmpty()
            ? QString()
            : QStringLiteral(" (okuyucu: %1)").arg(designer_.readerLimits().name);
    if (designer_.findings().empty())
        findingsTitle_->setText(QStringLiteral("<b>Denetim%1:</b> sorun yok.").arg(reader));
    else
        findingsTitle_->setText(QStringLiteral("<b>Denetim%1:</b> %2 okunmaz, %3 uyarı.")
                                    .arg(reader)
                                    .arg(refusals)
                                    .arg(warnings));
}

// Puts a window of one line below the lowest window of the side in view. x1 and x2 are lines, y1
// and y2 positions.
void DizgenWindow::addWindowByKey() {
    const Side side = grid_->side();
    int line = 1;
    // windowCount counts the lines of the document, so the second test keeps form().window(i)
    // within the windows that the definition holds.
    for (int i = 1; i <= designer_.windowCount(); ++i)
        if (designer_.side(i) == side && i <= static_cast<int>(designer_.form().windows.size()))
            line = std::max(line, designer_.form().window(i).x2 + 1);
    WindowFields f;
    f.back = side == Side::Back;
    f.x1 = f.x2 = std::min(line, designer_.gridLines());
    f.y1 = 1;
    f.y2 = std::min(5, designer_.gridPositions());
    // One letter for each position: a grid only 3 positions wide gives y2 = 3 and "ABC".
    f.Cozx = QStringLiteral("ABCDE").left(f.y2);
    f.FieldCode = QStringLiteral("T0");
    f.FieldName = QStringLiteral("Yeni alan");
    designer_.addWindow(f);
    grid_->setFocus();
}

void DizgenWindow::duplicateWindow() {
    std::optional<WindowFields> f = designer_.fields(designer_.selected());
    if (!f) return;
    const int height = f->x2 - f->x1 + 1;
    const int room = designer_.gridLines() - f->x2;
    const int shift = room >= height ? height : 0;
    f->x1 += shift;
    f->x2 += shift;
    designer_.addWindow(*f);
}

void DizgenWindow::showShortcuts() {
    QString rows;
    // Built from the live actions, so a new row in buildActions shows up here without further
    // work. An action with two shortcuts, such as redo, gets both in one cell.
    for (QAction* a : findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (a->shortcuts().isEmpty()) continue;
        QStringList keys;
        for (const QKeySequence& k : a->shortcuts()) keys << k.toString(QKeySequence::NativeText);
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                    .arg(a->text().remove(u'&').remove(u"..."_qs), keys.join(u", "_qs));
    }
    // The grid's keys and mouse moves are not actions of this window, so these rows are written by
    // hand and must be kept in step with the grid.
    const QString grid = QStringLiteral(
        "<tr><td>Pencereyi taşı</td><td>ok tuşları, fareyle sürükle</td></tr>"
        "<tr><td>Pencereyi boyutlandır</td><td>Shift + ok tuşları, sağ alt köşeden "
        "sürükle</td></tr>"
        "<tr><td>Yeni pencere çiz</td><td>boş hücrelerde fareyle sürükle</td></tr>"
        "<tr><td>Sonraki / önceki pencere</td><td>Tab, Shift+Tab</td></tr>"
        "<tr><td>Pencere özelliklerine geç</td><td>Enter, çift tık</td></tr>"
        "<tr><td>Seçimi bırak</td><td>Esc</td></tr>");
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Kısayollar"),
                    QStringLiteral("<table cellspacing=4>%1<tr><td colspan=2><b>Izgarada</b>"
                                   "</td></tr>%2</table>")
                        .arg(rows, grid),
                    QMessageBox::Ok, this);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("Tamam"));
    box.exec();
}

}  // namespace varnel::dizgen
