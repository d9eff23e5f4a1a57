// The settings panel of the main window and the rules that tie its options together.

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "batch/program_state.h"
#include "ui/column_flow.h"
#include "ui/fonts.h"
#include "ui/main_form.h"

namespace varnel {
namespace {

// Typing is limited to `max` characters; a longer text set from the settings file is shown
// whole.
void limitTyping(QLineEdit* edit, int max) {
    edit->setProperty("typingLimit", max);
    // textEdited comes from typing and pasting but not from setText, so a long text from the
    // settings passes untouched and the setText below does not call this handler again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, max](const QString& text) {
        if (text.size() <= max) return;
        // setText puts the cursor at the end, so its place is read first and then restored, at
        // most at the new end. With max 4, typing 9 before 1234 gives 91234 with the cursor at 1;
        // the box then holds 9123 and the cursor stays at 1.
        const int cursor = edit->cursorPosition();
        edit->setText(text.left(max));
        edit->setCursorPosition(std::min(cursor, max));
    });
}

// The typing limit also bounds the width: with max 4 the box may grow to six W plus the frame on
// both sides, so a layout cannot stretch it across the column.
QLineEdit* textBox(const QString& objectName, int max, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    limitTyping(edit, max);
    // Room for as many of the widest letter, and a little more, in the box's own font.
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QString(max + 2, u'W')) +
                          2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
    return edit;
}

}  // namespace

// Builds the frames one by one, hands them to the flow layout and leaves the panel hidden. Radio
// buttons exclude each other within a common parent, so each option group gets a frame of its own.
// families_ must be filled before this runs, as its first entry is checked below.
void MainForm::buildSettingsPanel() {
    SSTab1_ = new QTabWidget(this);
    name(SSTab1_, QStringLiteral("SSTab1"));
    auto* page = new QWidget;
    SSTab1_->addTab(page, QStringLiteral("Genel"));
    SSTab1_->setAutoFillBackground(true);
    SSTab1_->setFont(labelFont());
    SSTab1_->setGeometry(tw_.rect(240, 2880, kFormWidthTwips - 480, 5400));
    // The frames in the order of the program's table, as many columns as their heights need
    // at this screen's resolution: each control gets the room its font asks for.
    auto* flow = new ColumnFlowLayout(page, tw_.px(180), tw_.px(90));

    auto column = [&](QGroupBox* box) {
        auto* layout = new QVBoxLayout(box);
        layout->setSpacing(tw_.px(30));
        return layout;
    };

    QGroupBox* port = frame(QStringLiteral("Bağlantı Noktası"), page);
    name(port, QStringLiteral("FrameBaglanti"));
    {
        QVBoxLayout* l = column(port);
        // The order here is the order of the Connection values: chosenConnection casts a button's
        // index straight to Connection, and controlsFromSettings goes the other way. Moving a
        // caption without the enum would store a different connection from the one shown.
        const char16_t* captions[] = {u"Com1", u"Com2", u"USB", u"USB 731"};
        for (int i = 0; i < 4; ++i) {
            auto* b = new QRadioButton(QString::fromUtf16(captions[i]), port);
            name(b, QStringLiteral("Option1_%1").arg(i));
            Option1_[static_cast<std::size_t>(i)] = b;
            connect(b, &QRadioButton::clicked, this, [this] { Option1_Click(); });
            l->addWidget(b);
        }
        Option1_[3]->setChecked(true);
    }
    QGroupBox* family = frame(QStringLiteral("Optik Okuyucu Seçimi"), page);
    name(family, QStringLiteral("FrameOkuyucu"));
    {
        // One option for each family of the registry's table, the first chosen; the choice
        // comes only from the settings file.
        QVBoxLayout* l = column(family);
        // The buttons stay hidden but are still needed: their checked state is where the chosen
        // family is kept, and chosenFamily reads it from there.
        for (const ReaderFamily& f : families_) {
            QRadioButton* b = option2(f.option, f.caption, family);
            l->addWidget(b);
            b->hide();
        }
        Option2_[families_.front().option]->setChecked(true);
        family->hide();
    }
    // A frame holding one check box.
    auto checkFrame = [&](const QString& caption, const QString& frameName, QCheckBox*& check,
                          const QString& checkCaption, const QString& checkName) {
        QGroupBox* box = frame(caption, page);
        name(box, frameName);
        check = new QCheckBox(checkCaption, box);
        name(check, checkName);
        column(box)->addWidget(check);
        return box;
    };
    QGroupBox* sr410 = checkFrame(QStringLiteral("SR 410"), QStringLiteral("FrameSR410"), Check7_,
                                  QStringLiteral("SR-410"), QStringLiteral("Check7"));

    QGroupBox* separator = frame(QStringLiteral("Ayırma"), page);
    name(separator, QStringLiteral("FrameAyirma"));
    {
        QVBoxLayout* l = column(separator);
        Check9_ = new QCheckBox(QStringLiteral("Kullanılsın"), separator);
        name(Check9_, QStringLiteral("Check9"));
        connect(Check9_, &QCheckBox::clicked, this, [this] { Check9_Click(); });
        Text10_ = textBox(QStringLiteral("Text10"), 4, separator);
        l->addWidget(Check9_);
        l->addWidget(Text10_);
    }
    auto* extension = new QWidget(page);
    {
        auto* l = new QVBoxLayout(extension);
        l->setContentsMargins(0, 0, 0, 0);
        QLabel* caption =
            label(QStringLiteral("Label3"), QStringLiteral("Dosya Uzantısı"), extension);
        caption->setAutoFillBackground(false);
        Text1_ = textBox(QStringLiteral("Text1"), 3, extension);
        Text1_->setText(QStringLiteral("dat"));
        caption->setBuddy(Text1_);
        l->addWidget(caption);
        l->addWidget(Text1_);
        l->addStretch();
    }

    // first is the index in Option2_ of the upper option and first + 1 that of the lower. selected
    // also counts from the start of Option2_, not within the pair: the tray frame passes 2 and 3,
    // so "Yok" at index 3 starts checked.
    auto twoOptions = [&](const QString& caption, const QString& objectName, int first,
                          const QString& a, const QString& b, int selected) {
        QGroupBox* box = frame(caption, page);
        name(box, objectName);
        QVBoxLayout* l = column(box);
        l->addWidget(option2(first, a, box));
        l->addWidget(option2(first + 1, b, box));
        Option2_[selected]->setChecked(true);
        return box;
    };
    QGroupBox* speed = twoOptions(QStringLiteral("Okuma Sürati"), QStringLiteral("FrameSurat"), 0,
                                  QStringLiteral("38400"), QStringLiteral("19200"), 0);
    QGroupBox* tray = twoOptions(QStringLiteral("Çift Çıkış Tepsisi"), QStringLiteral("FrameTepsi"),
                                 2, QStringLiteral("Var"), QStringLiteral("Yok"), 3);
    QGroupBox* machine =
        twoOptions(QStringLiteral("Çift Yüzlü Makine"), QStringLiteral("FrameMakine"), 4,
                   QStringLiteral("Evet"), QStringLiteral("Hayır"), 5);
    framePaper_ = twoOptions(QStringLiteral("Çift Yüzlü Kağıt"), QStringLiteral("FrameKagit"), 6,
                             QStringLiteral("Evet"), QStringLiteral("Hayır"), 7);

    frameOnError_ = checkFrame(QStringLiteral("Hata Durumunda"), QStringLiteral("FrameHata"),
                               Check2_, QStringLiteral("Dursun"), QStringLiteral("Check2"));
    QGroupBox* barcode = checkFrame(QStringLiteral("Barkod"), QStringLiteral("FrameBarkod"),
                                    Check3_, QStringLiteral("Var"), QStringLiteral("Check3"));

    QGroupBox* printer = frame(QStringLiteral("Printer"), page);
    name(printer, QStringLiteral("FramePrinter"));
    {
        QVBoxLayout* l = column(printer);
        Check4_ = new QCheckBox(QStringLiteral("Kullanılsın"), printer);
        name(Check4_, QStringLiteral("Check4"));
        l->addWidget(Check4_);
        auto* row = new QHBoxLayout;
        QLabel* caption =
            label(QStringLiteral("Label15"), QStringLiteral("Pozisyon (mm)"), printer);
        caption->setAutoFillBackground(false);
        Text5_ = textBox(QStringLiteral("Text5"), 4, printer);
        row->addWidget(caption);
        row->addWidget(Text5_);
        l->addLayout(row);
        const char16_t* captions[] = {u"Sıra No", u"Okundu", u"Tarih && Saat"};
        for (int i = 0; i < 3; ++i) {
            Check5_[static_cast<std::size_t>(i)] =
                new QCheckBox(QString::fromUtf16(captions[i]), printer);
            name(Check5_[static_cast<std::size_t>(i)], QStringLiteral("Check5_%1").arg(i));
            l->addWidget(Check5_[static_cast<std::size_t>(i)]);
        }
    }
    QGroupBox* feed = frame(QStringLiteral("Elle Besleme Optik Okuyucu"), page);
    name(feed, QStringLiteral("FrameElle"));
    {
        auto* l = new QHBoxLayout(feed);
        QLabel* caption =
            label(QStringLiteral("Label4"), QStringLiteral("Form Bekleme Süresi (sn)"), feed);
        caption->setAutoFillBackground(false);
        Text2_ = textBox(QStringLiteral("Text2"), 2, feed);
        l->addWidget(caption);
        l->addWidget(Text2_);
    }
    QGroupBox* darkness = frame(QStringLiteral("Koyuluk Ayarı"), page);
    name(darkness, QStringLiteral("FrameKoyuluk"));
    {
        auto* l = new QGridLayout(darkness);
        QLabel* ask = label(QStringLiteral("Label6"), QStringLiteral("Kullanılacak mı?"), darkness);
        ask->setAutoFillBackground(false);
        Check1_ = new QCheckBox(darkness);
        name(Check1_, QStringLiteral("Check1"));
        connect(Check1_, &QCheckBox::clicked, this, [this] { Check1_Click(); });
        Label7_ = label(QStringLiteral("Label7"), QStringLiteral("Üst Sınır"), darkness);
        Label7_->setAutoFillBackground(false);
        Text3_ = textBox(QStringLiteral("Text3"), 1, darkness);
        l->addWidget(ask, 0, 0);
        l->addWidget(Check1_, 0, 1);
        l->addWidget(Label7_, 1, 0);
        l->addWidget(Text3_, 1, 1);
    }
    auto* ok = new QPushButton(QStringLiteral("&Tamam"), page);
    name(ok, QStringLiteral("Command4_3"));
    ok->setAutoDefault(false);
    ok->setMinimumHeight(tw_.px(500));
    connect(ok, &QPushButton::clicked, this, [this] { guarded([this] { Command4_Click(); }); });

    // The order of this list sets the order on the page. extension is a QWidget among group boxes,
    // and the casts give the braces the single type that the loop needs.
    for (QWidget* w :
         {static_cast<QWidget*>(port), static_cast<QWidget*>(family), static_cast<QWidget*>(sr410),
          static_cast<QWidget*>(separator), extension, static_cast<QWidget*>(speed),
          static_cast<QWidget*>(tray), static_cast<QWidget*>(machine),
          static_cast<QWidget*>(framePaper_), static_cast<QWidget*>(frameOnError_),
          static_cast<QWidget*>(barcode), static_cast<QWidget*>(printer),
          static_cast<QWidget*>(feed), static_cast<QWidget*>(darkness)})
        flow->addWidget(w);
    flow->addWidget(ok);
    flow->setAlignment(ok, Qt::AlignRight | Qt::AlignBottom);

    connect(SSTab1_, &QTabWidget::currentChanged, this, [this, ok](int tab) {
        // Tab changes while the panel is hidden do not touch the default button. On leaving the
        // first tab it is cleared if it is still this one, so a default set meanwhile through
        // setDefaultButton survives.
        if (!SSTab1_->isVisible()) return;
        if (tab == 0) {
            defaultButton_ = ok;
        } else if (defaultButton_ == ok) {
            defaultButton_ = nullptr;
        }
    });
    SSTab1_->hide();
}

// ---- rules ----

const ReaderFamily& MainForm::family(int option) const {
    // Looks a family up by its option number. A number that no family carries gives the first one,
    // so the caller gets a usable reference as long as families_ is not empty.
    for (const ReaderFamily& f : families_)
        if (f.option == option) return f;
    return families_.front();
}

// The number returned is an index into Option2_, not a position in families_.
int MainForm::chosenFamily() const {
    for (const ReaderFamily& f : families_)
        if (Option2_.at(f.option)->isChecked()) return f.option;
    return families_.front().option;
}

Connection MainForm::chosenConnection() const {
    for (std::size_t i = 0; i < Option1_.size(); ++i)
        if (Option1_[i]->isChecked()) return static_cast<Connection>(i);
    return Connection::Usb731;
}

// A connection the chosen family's readers are not reached over gives way to the first that
// they are (a Nanhao reader is always reached over USB).
void MainForm::Option1_Click() {
    // With button 0 chosen and a family reached over 2 and 3, buttons 0 and 1 are passed by and 2
    // is checked. If the family is reached over none of them, the choice stays. setChecked sends
    // no clicked signal, so this rule does not start itself again.
    const ReaderFamily& f = family(chosenFamily());
    if (f.reachedOver(chosenConnection())) return;
    for (std::size_t i = 0; i < Option1_.size(); ++i)
        if (f.reachedOver(static_cast<Connection>(i))) {
            Option1_[i]->setChecked(true);
            return;
        }
}

// Applies the family's frames first and its connections after them. The family's radio button must
// already be checked, because Option1_Click at the end asks chosenFamily and does not see the
// option passed in here.
void MainForm::chooseFamily(int option) {
    const ReaderFamily& f = family(option);
    // The frames of the table's readers are enabled only for the family that uses them.
    for (const QString& frameName : readerFrames()) {
        QWidget* frame = control(frameName);
        if (!frame) continue;
        const bool on = f.frames.contains(frameName);
        frame->setEnabled(on);
        // A child disabled by itself stays disabled when its frame is enabled again, so the
        // children are set one by one. That also overwrites what the paper rule may have set, and
        // Option2_Click therefore runs that rule again afterwards.
        for (QWidget* child : frame->findChildren<QWidget*>()) child->setEnabled(on);
    }
    for (std::size_t i = 0; i < Option1_.size(); ++i)
        Option1_[i]->setEnabled(f.reachedOver(static_cast<Connection>(i)));
    // Disabling a button does not uncheck it, so the choice may now rest on a disabled connection;
    // this call moves it to one the family is reached over.
    Option1_Click();
}

// Families and paired options share the numbering of Option2_, so the index is first looked up in
// families_. A family's index is replaced by 4 or 5 once the family is applied, and the switch
// then runs the machine's rule. Indexes without a case, such as 2 and 3 of the tray, end in
// default.
void MainForm::Option2_Click(int index) {
    auto paper = [this](bool on) {
        framePaper_->setEnabled(on);
        Option2_[6]->setEnabled(on);
        Option2_[7]->setEnabled(on);
    };
    const bool readerChoice =
        std::any_of(families_.begin(), families_.end(),
                    [index](const ReaderFamily& f) { return f.option == index; });
    if (readerChoice) {
        chooseFamily(index);
        // The paper follows the machine again.
        index = Option2_[4]->isChecked() ? 4 : 5;
    }
    switch (index) {
        case 5:
            // The paper options are greyed but keep their check; settingsFromControls turns them
            // to one-sided when it reads the panel.
            paper(false);
            break;
        case 4:
            paper(true);
            frameOnError_->setEnabled(true);
            break;
        default:
            break;
    }
}

void MainForm::Check1_Click() {
    // A full check is needed to enable the limit: the third state, value 2, leaves it greyed,
    // whereas Check9_Click counts that state as on.
    const bool on = Check1_->checkState() == Qt::Checked;
    Label7_->setEnabled(on);
    Text3_->setEnabled(on);
}

void MainForm::Check9_Click() {
    Text10_->setEnabled(Check9_->checkState() != Qt::Unchecked);
}

// Reads the family from the panel, so its radio button has to be set before the call.
void MainForm::Apply_Reader_Type() {
    const ReaderFamily& f = family(chosenFamily());
    readerFamily_ = f.caption;
    // The table writes colours as the program does, &H00BBGGRR.
    theme_ = QColor(static_cast<int>(f.theme & 0xFF), static_cast<int>((f.theme >> 8) & 0xFF),
                    static_cast<int>((f.theme >> 16) & 0xFF));
    // Black captions for what is enabled; disabled controls keep the platform's grey, so
    // the operator sees which options the rules have turned off.
    auto paint = [this](QWidget* w) {
        QPalette p = w->palette();
        // Set without a group, the background goes to the disabled state too, so a greyed caption
        // still stands on the theme's colour.
        p.setColor(QPalette::Window, theme_);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            p.setColor(group, QPalette::WindowText, Qt::black);
        w->setPalette(p);
    };
    paint(this);
    for (QLabel* l : Label2_) paint(l);
    for (const char16_t* n : {u"Label5", u"Label8", u"Label12", u"Label13", u"Label14"})
        paint(control(QString::fromUtf16(n)));
    paint(control(QStringLiteral("Frame14")));
    paint(Frame23_);
    QPalette grid = DBGrid1_->palette();
    // &HFFFF00 is blue FF, green FF and red 00, so QColor gets the bytes in the reverse order and
    // the grid turns cyan.
    grid.setColor(QPalette::Base, QColor(0x00, 0xFF, 0xFF));  // &HFFFF00
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        grid.setColor(group, QPalette::Text, Qt::black);
    DBGrid1_->setPalette(grid);
    QPalette check = Check6_->palette();
    check.setColor(QPalette::Window, QColor(0x00, 0x00, 0xC0));  // &HC00000
    Check6_->setPalette(check);
    // A plain check box leaves its background unfilled, and the Window colour set above would not
    // show behind it.
    Check6_->setAutoFillBackground(true);
}

// Takes the settings' number for a check box: 0 empty, 1 checked, 2 the third state. Once a 2 has
// been set the box stays three-state, as 0 and 1 do not turn that off, and the operator's clicks
// then pass through the third state too. checkValue is the reverse.
void MainForm::setCheck(QCheckBox* box, int value) {
    if (value < 0 || value > 2) return;  // a value the check box cannot take
    if (value == 2) box->setTristate(true);
    box->setCheckState(value == 0   ? Qt::Unchecked
                       : value == 1 ? Qt::Checked
                                    : Qt::PartiallyChecked);
}

namespace {
int checkValue(const QCheckBox* box) {
    switch (box->checkState()) {
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
        default:
            return 0;
    }
}
}  // namespace

// Setting a control in code sends no clicked signal, so the rules are called by hand after the
// controls they read have been set.
void MainForm::controlsFromSettings(const Settings& s) {
    // In file order, each change running its click rule as a click would.
    Option1_[static_cast<std::size_t>(s.connection)]->setChecked(true);
    Option1_Click();
    Option2_[s.baud38400 ? 0 : 1]->setChecked(true);
    Option2_[s.secondTray ? 2 : 3]->setChecked(true);
    Option2_[s.duplexMachine ? 4 : 5]->setChecked(true);
    Option2_Click(s.duplexMachine ? 4 : 5);
    Option2_[s.duplexPaper ? 6 : 7]->setChecked(true);
    Text1_->setText(s.extensionText);
    Text2_->setText(s.FeedWaitSeconds);
    setCheck(Check1_, s.check1);
    Check1_Click();
    Text3_->setText(s.upperLimitText);
    // Values from 1 up show as checked, so a 2 does not become the third state here and is read
    // back as 1.
    Check2_->setCheckState(s.StopOnError >= 1 ? Qt::Checked : Qt::Unchecked);
    setCheck(Check3_, s.check3);
    Check4_->setCheckState(s.PrinterEnabled >= 1 ? Qt::Checked : Qt::Unchecked);
    Text5_->setText(s.printPositionText);
    for (std::size_t i = 0; i < 3; ++i) setCheck(Check5_[i], s.check5[i]);
    // The settings store a reader, the panel a family. readerEntry gives the stored reader's
    // family here, and settingsFromControls gets a reader back from family and connection through
    // panelReader.
    const int familyOption = readerEntry(s.reader).panel.familyOption;
    Option2_[familyOption]->setChecked(true);
    Option2_Click(familyOption);
    setCheck(Check7_, s.check7);
    setCheck(Check9_, s.check9);
    // Comes after the family's rule, which sets the children of a reader frame alike and could
    // otherwise undo what this one sets for Text10_.
    Check9_Click();
    Text10_->setText(s.separatorText);
    Timer2_->setInterval(s.timer2IntervalMs());
}

// Besides filling s this can change the panel itself, in the paper options. Texts go over as they
// stand, without trimming or a check for numbers.
void MainForm::settingsFromControls(Settings& s) {
    s.connection = chosenConnection();
    s.baud38400 = Option2_[0]->isChecked();
    // Tray, machine and paper are read from their "no" button, so each counts as yes unless that
    // button is checked.
    s.secondTray = !Option2_[3]->isChecked();
    s.duplexMachine = !Option2_[5]->isChecked();
    // A one-sided machine reads one-sided paper.
    if (!s.duplexMachine) Option2_[7]->setChecked(true);
    s.duplexPaper = !Option2_[7]->isChecked();
    s.extensionText = Text1_->text();
    s.FeedWaitSeconds = Text2_->text();
    s.check1 = checkValue(Check1_);
    s.upperLimitText = Text3_->text();
    s.check2 = checkValue(Check2_);
    s.check3 = checkValue(Check3_);
    s.check4 = checkValue(Check4_);
    s.printPositionText = Text5_->text();
    for (std::size_t i = 0; i < 3; ++i) s.check5[i] = checkValue(Check5_[i]);
    // Needs s.connection, stored at the top of this method, since the reader is picked by family
    // and connection together.
    s.reader = panelReader(chosenFamily(), s.connection);
    s.check7 = checkValue(Check7_);
    s.check9 = checkValue(Check9_);
    s.separatorText = Text10_->text();
}

}  // namespace varnel
