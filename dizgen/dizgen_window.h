#pragma once
// Dizgen, the form designer: the grid of the form's two sides, the properties of the window in
// hand and of the form, the checks the reading program makes, the windows in file order and
// the data-file line of a sample sheet. Every action has a keyboard shortcut.

#include <QMainWindow>

#include "dizgen/designer.h"
#include "dizgen/templates.h"

class QListWidget;
class QTabBar;
class QTabWidget;
class QScrollArea;
class QLabel;

namespace varnel::dizgen {

class FormGrid;
class HeaderPanel;
class LinePreview;
class SheetPane;
class WindowPanel;
class WindowTable;

class DizgenWindow : public QMainWindow {
    Q_OBJECT
  public:
    // `programDir`: the reading program's folder, where forms and "sekonic.ini" lie.
    explicit DizgenWindow(const QString& programDir, QWidget* parent = nullptr);
    ~DizgenWindow() override;

    // Opens a form file; false (the person told) when it cannot be read.
    bool openForm(const QString& path);
    // A new form from a template, not saved yet.
    void newForm(const FormTemplate& t);
    // Saves to `path` (the form's own file when empty, else asks for one). A form the reading
    // program would refuse is saved only after a Yes.
    bool saveForm(const QString& path = {});
    // The printed sheet as a PDF at `path` (asked for when empty); false when it was not
    // written (the person told, or they cancelled).
    bool saveSheetPdf(const QString& path = {});

    Designer& designer() { return designer_; }
    FormGrid& grid() { return *grid_; }
    // The window's actions by object name ("save", "undo", ...), for tests and menus.
    QAction* action(const QString& name) const;
    void showSide(Side side);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildActions();
    void buildLayout();
    void refreshTitle();
    void refreshFindings();
    // Asks whether to save changes first; false when the person cancels.
    bool settleChanges();
    void chooseTemplate();
    void chooseFile();
    void saveAs();
    void addWindowByKey();
    void duplicateWindow();
    void showShortcuts();
    // Before the sheet leaves the program: its QR code names the form's bytes as saved.
    bool settleForSheet();
    void printSheetPages();
    void followSelection(int window);

    QString programDir_;
    BatchStartCheck batchStart_;
    Designer designer_;
    FormGrid* grid_ = nullptr;
    QTabBar* sides_ = nullptr;
    QScrollArea* gridArea_ = nullptr;
    QLabel* directionNote_ = nullptr;
    QTabWidget* panels_ = nullptr;
    WindowPanel* windowPanel_ = nullptr;
    HeaderPanel* headerPanel_ = nullptr;
    QListWidget* findings_ = nullptr;
    QLabel* findingsTitle_ = nullptr;
    WindowTable* table_ = nullptr;
    LinePreview* preview_ = nullptr;
    SheetPane* sheetPane_ = nullptr;
};

}  // namespace varnel::dizgen
