#pragma once
// The seam between the program's logic and the person at the reader: message and input
// boxes, the open-file dialog, the window's captions and buttons, the preview highlight,
// and one pass of the event loop. The main window implements it with Qt dialogs; the
// scripted operator of the tests and of varnel-batch answers from a script.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <vector>

namespace varnel {

// "Ends the program at once": thrown where that must happen and caught at the top of the
// event handler, which quits without export and without writing settings.
struct ProgramEnd : std::exception {
    const char* what() const noexcept override { return "program end"; }
};

enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Icon { None, Error };
// Values as the platform's message box returns them.
enum class Answer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// Controls of the main window that the logic changes.
enum class Control {
    Command1,     // "&Oku" / "Devam"
    Command2,     // "Çı&kış"
    Command3,     // "&Ayarlar"
    Command5,     // "Formlar"
    Command6,     // "Besle"
    Command12,    // "&Dur"
    Command13,    // "&Sil"
    Combo1,       // form list
    Label2_0,     // sheet count
    Label2_2,     // "Hatalı Sayısı"
    Label2_3,     // error sheet count
    Label12,      // machine name
    Label13,      // data file name
    LabelMerkez,  // sheets waiting for the results center (shown only with "merkez.ini")
    Picture3,     // sheet display panel
};

struct OpenFileRequest {
    QString title;        // "Dosya Aç"
    QStringList filters;  // in the order shown, e.g. "Veri Dosyaları (*.dat)"
    QString initialDir;   // empty: start from the last file chosen
    bool pathMustExist = true;
};

// Colours as RGB(red, green, blue).
struct Rgb {
    int red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
inline constexpr Rgb kHighlightAsk{16, 4, 230};
inline constexpr Rgb kHighlightError{0, 128, 64};
inline constexpr Rgb kWindowColour{128, 0, 128};

// A box of a picture, in its pixels.
struct PictureMark {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// A picture shown beside the next question: the part of a page image the question is about
// (8-bit grey, `width` bytes a row), with a line that says where it comes from and the marks
// the question is about, to be outlined. Empty: none.
struct PagePicture {
    QString caption;
    int width = 0;
    int height = 0;
    QByteArray grey;
    std::vector<PictureMark> marks;
    bool empty() const { return width <= 0 || height <= 0; }
};

class Operator {
  public:
    virtual ~Operator() = default;

    // title: std::nullopt = the program's title; an empty text = no title.
    virtual Answer message(const QString& text, Buttons buttons, Icon icon = Icon::None,
                           const std::optional<QString>& title = std::nullopt) = 0;
    // nullopt when the box is cancelled.
    virtual std::optional<QString> input(const QString& prompt, const QString& title,
                                         const QString& defaultText) = 0;
    // The chosen file's full name, or an empty text when cancelled.
    virtual QString openFile(const OpenFileRequest& request) = 0;

    // Paints window i's box on the form preview (nothing for a window without a box).
    virtual void paintWindow(int window, Rgb colour) = 0;
    // The sheet display panel: lines ended by CR.
    virtual void showDisplay(const QString& displayText) = 0;
    // The picture beside the questions that follow, until an empty one; only readers of page
    // images have pictures.
    virtual void showPicture(const PagePicture& picture) { (void)picture; }

    virtual void setText(Control control, const QString& text) = 0;
    virtual void setEnabled(Control control, bool enabled) = 0;
    virtual void setVisible(Control control, bool visible) = 0;
    virtual void setDefaultButton(Control control) = 0;
    virtual void setBusyCursor(bool busy) = 0;

    // One pass of the event loop: clicks are handled and the timers tick.
    virtual void yield() = 0;
    // One pass that first waits for something to happen (a timer's tick, a click), for pauses
    // that would otherwise spin a processor.
    virtual void waitForEvents() { yield(); }
    virtual void setTimer1Enabled(bool enabled) = 0;
    // A monotonic clock in milliseconds, for time limits of waits.
    virtual qint64 nowMs() = 0;
};

}  // namespace varnel
