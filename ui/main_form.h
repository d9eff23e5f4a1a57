#pragma once
// The program's one window: form list and preview, data file and counters, the results grid
// with the sheet display, the row of buttons, and the hidden settings panel. The batch's
// questions reach it through the operator it owns (MainFormOperator).

#include <QElapsedTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>

#include "batch/folder_lock.h"
#include "device/operator.h"
#include "formdef/preview.h"
#include "registry/readers.h"
#include "settings/settings.h"
#include "ui/main_form_operator.h"
#include "ui/open_dialog.h"
#include "ui/twips.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QTimer;

namespace varnel {

class PictureBox;
class ResultsGridModel;
class SheetImagePane;

struct ProgramState;

inline constexpr double kFormWidthTwips = 15270;
inline constexpr double kFormHeightTwips = 9285;

class MainForm : public QWidget {
  public:
    // programDir: the folder of forms, settings and database. Load runs at once.
    explicit MainForm(const QString& programDir, QWidget* parent = nullptr);
    ~MainForm() override;

    ProgramState& state() { return *state_; }
    const Settings& settings() const;
    // The reader family the settings choose ("Sekonic", "Nanhao"): the program's ReaderKind text.
    QString readerFamily() const { return readerFamily_; }
    // Called with the exit code when the program ends (by "Çı&kış" or at once from an error
    // path); quits the application unless replaced. A start on a folder that another running
    // program holds ends at once, before the event loop, with kFolderInUseExit.
    std::function<void(int)> onEnd;
    bool ended() const { return ended_; }

    // The controls, by the program's names.
    QAbstractButton* button(const QString& name) const;
    QWidget* control(const QString& name) const;
    QComboBox* Combo1() const { return Combo1_; }
    PictureBox* Picture1() const { return Picture1_; }
    PictureBox* displayPanel() const { return Picture3_; }
    QTableView* DBGrid1() const { return DBGrid1_; }
    QLabel* Data1Caption() const { return Data1Caption_; }
    QTabWidget* SSTab1() const { return SSTab1_; }
    QTimer* Timer1() const { return Timer1_; }
    QTimer* Timer2() const { return Timer2_; }
    QAbstractButton* defaultButton() const { return defaultButton_; }
    QColor themeColour() const { return theme_; }
    OpenDialog& clsDialog() { return clsDialog_; }
    const FormPreview& preview() const { return preview_; }
    // The page of the grid row the operator chose, for a reader that keeps its sheets'
    // images; null until one was shown.
    SheetImagePane* sheetPane() const { return sheetPane_; }

    // The operator seam as the batch sees this window.
    Operator& op() { return *operator_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildUpperArea();
    void buildGridArea();
    void buildButtons();
    void buildSettingsPanel();
    QGroupBox* frame(const QString& caption, QWidget* parent);
    QRadioButton* option2(int index, const QString& caption, QWidget* parent);
    QLabel* label(const QString& name, const QString& caption, QWidget* parent);
    QPushButton* command(const QString& name, const QString& caption);
    QWidget* widgetFor(Control control) const;
    void name(QWidget* widget, const QString& objectName);

    // Load, "&Tamam", "Çı&kış".
    void Form_Load();
    void Command4_Click();
    void Command2_Click();
    void Command1_Click();
    void Command3_Click();
    void Command5_Click();
    void Command12_Click();
    void Command13_Click();
    void Form_Activate();
    void endProgram(int code);
    // Runs one handler of the window; an error path that ends the program lands here.
    void guarded(const std::function<void()>& handler);

    // Rules between the options and check boxes.
    void Option1_Click();
    void Option2_Click(int index);
    void Check1_Click();
    void Check9_Click();
    void Apply_Reader_Type();
    // The reader families of the registry's table, the one whose option is checked, and the
    // rules of choosing one: the connections and frames its readers use.
    const ReaderFamily& family(int option) const;
    int chosenFamily() const;
    Connection chosenConnection() const;
    void chooseFamily(int option);
    void setCheck(QCheckBox* box, int value);
    // The options of the reader frame the operator sees: the families the panel offers and
    // the one the settings file chose.
    void showFamilyOptions();
    // The frame of the reader of page images: its source, a folder or a scanner.
    QGroupBox* buildImageFrame(QWidget* page);
    void imageSourceRule();
    void chooseImageFolder();
    void listScanners();
    void imageControlsFromSettings(const Settings& settings);
    void imageSettingsFromControls(Settings& settings);
    void controlsFromSettings(const Settings& settings);
    void settingsFromControls(Settings& settings);

    // Form list and preview.
    void fillFormList();
    void refreshForms();
    // Path, size and time of the form file of a name, to tell whether it changed.
    QString formStamp(const QString& formName) const;
    void showPreview(const QString& name);
    void drawBox(int box, const QString& direction, const QColor& colour);

    void Command6_Click();
    // The grid, its navigation bar and the sheet display: the area the settings panel covers.
    std::array<QWidget*, 3> gridArea() const;
    // The grid on "okuma": detached while the batch start rebuilds the table.
    void attachGrid();
    void detachGrid();
    // The new rows, or all of them again (`reread`) after a deletion.
    void refreshGrid(bool toLastRecord, bool reread = false);
    void showPendingRows();
    void setupGridColumns();
    void updateRecordCounter();
    // The operator chose a row of the grid: its sheet's page, when the batch's reader has one.
    void chooseSheetRow(int row);
    void showSheetImages();

    friend class MainFormOperator;

    Twips tw_;
    FolderLock folderLock_;
    // Before state_, which keeps a reference to it.
    std::unique_ptr<MainFormOperator> operator_;
    std::unique_ptr<ProgramState> state_;
    QString readerFamily_;
    bool ended_ = false;
    bool activated_ = false;
    QElapsedTimer clock_;
    QColor theme_;
    OpenDialog clsDialog_;
    FormPreview preview_;
    QString previewStamp_;

    QFrame* Frame23_ = nullptr;
    QComboBox* Combo1_ = nullptr;
    PictureBox* Picture1_ = nullptr;
    PictureBox* Picture2_ = nullptr;
    PictureBox* Picture3_ = nullptr;
    QTableView* DBGrid1_ = nullptr;
    ResultsGridModel* gridModel_ = nullptr;
    QTimer* gridRefresh_ = nullptr;
    QElapsedTimer lastGridRefresh_;
    QLabel* Data1Caption_ = nullptr;
    QWidget* Data1_ = nullptr;
    std::array<QLabel*, 8> Label2_{};
    QTabWidget* SSTab1_ = nullptr;
    std::array<QRadioButton*, 4> Option1_{};
    std::map<int, QRadioButton*> Option2_;
    QCheckBox *Check1_ = nullptr, *Check2_ = nullptr, *Check3_ = nullptr, *Check4_ = nullptr,
              *Check6_ = nullptr, *Check7_ = nullptr, *Check9_ = nullptr;
    std::array<QCheckBox*, 3> Check5_{};
    QLineEdit *Text1_ = nullptr, *Text2_ = nullptr, *Text3_ = nullptr, *Text5_ = nullptr,
              *Text10_ = nullptr;
    QLabel* Label7_ = nullptr;
    QGroupBox *framePaper_ = nullptr, *frameOnError_ = nullptr;
    std::vector<ReaderFamily> families_ = readerFamilies();
    // The family of the dedicated readers that the settings file chose (line 18).
    int fileFamily_ = 0;
    QRadioButton *OptionKlasor_ = nullptr, *OptionTarayici_ = nullptr;
    QLineEdit* TextKlasor_ = nullptr;
    QComboBox* ComboTarayici_ = nullptr;
    bool scannersListed_ = false;
    SheetImagePane* sheetPane_ = nullptr;
    QTimer* paneTimer_ = nullptr;
    int paneRow_ = -1;
    // Rows the program selects (a refresh, the last sheet) are not the operator's choice.
    int quietSelection_ = 0;
    QAbstractButton* defaultButton_ = nullptr;
    QTimer* Timer1_ = nullptr;
    QTimer* Timer2_ = nullptr;
};

}  // namespace varnel
