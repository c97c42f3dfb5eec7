#pragma once

#include "imports/ImportWork.h"

#include <QDialog>
#include <QPointer>
#include <array>
#include <atomic>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QThread;

namespace store {
class Job;
}

// Utilities, Import...: a CSV file and the kind of record it holds, its
// columns matched to the kind's fields (the program's own export by itself,
// other headings by a drop-down per column, remembered for that set of
// headings), the column decisions a pass over the whole file leaves open
// (day and month, name order, a measure's unit, rounding, the values of list
// columns mapped to the program's own, remembered), the first rows as they
// will be stored and every refused row
// with its line and reason. Import makes a checked backup, then stores every
// accepted row in one transaction on a thread of its own; Cancel or any
// failure leaves the database as it was.
class frmImport : public QDialog {
    Q_OBJECT
public:
    explicit frmImport(QWidget *parent = nullptr);
    ~frmImport() override;

    // Shows the one window (window-modal over `parent`), or brings it to the front.
    static frmImport *showFor(QWidget *parent);

    // Reads the file's headings, matches its columns and previews it.
    void setFile(const QString &path);
    // The kind by its key in the table of importable kinds ("hunters").
    void setKind(const QString &key);
    // True while a preview or the import runs (tests wait on it).
    bool busy() const { return m_thread != nullptr; }
    // The preview the window shows.
    const shell::importing::Preview &preview() const { return m_preview; }
    const shell::importing::Plan &plan() const { return m_plan; }

    void cmdBrowse_Click();
    void cmdImport_Click();
    void cmdSaveRefused_Click();
    void cmdCancel_Click();
    void cmdStarter_Click();

    QLineEdit *txtFile = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QComboBox *cboKind = nullptr;
    QLabel *lblFileInfo = nullptr;
    QTableWidget *tblColumns = nullptr;
    QLabel *lblDecisions = nullptr;
    QTableWidget *tblDecisions = nullptr;
    QLabel *lblValues = nullptr;
    QTableWidget *tblValues = nullptr;
    QCheckBox *chkUpdate = nullptr;
    QCheckBox *chkAddAnimals = nullptr;
    QCheckBox *chkDuplicates = nullptr;
    QCheckBox *chkNotUtf8 = nullptr;
    QLabel *lblStarter = nullptr;
    QComboBox *cboStarter = nullptr;
    QPushButton *cmdStarter = nullptr;
    QTableWidget *tblPreview = nullptr;
    QLabel *lblSummary = nullptr;
    QTableWidget *tblRefused = nullptr;
    QLabel *lblProgress = nullptr;
    QProgressBar *prgImport = nullptr;
    QPushButton *cmdImport = nullptr;
    QPushButton *cmdSaveRefused = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void kindChanged();
    void columnChosen(int column, int target);
    void fillColumns(const shell::importing::Mapping &mapping);
    // The column decisions and the value maps, as the last preview found them.
    void fillDecisions();
    void choiceChanged();
    void startPreview();
    void showPreview(const shell::importing::Preview &preview);
    void finishImport(const shell::importing::Outcome &outcome);
    void finishSave(const QString &path, qint64 written, const QString &failure);
    void showProgress(const QString &text, qint64 done, qint64 total);
    void setWorking(bool working);
    // Runs a step on the window's thread, unless a later preview or import
    // has begun since; callable from the work's thread.
    void postIfCurrent(int run, std::function<void()> step);
    // Starts m_thread; when it ends, whenDone runs and the window is free again.
    void startThread(std::function<void()> whenDone);
    void updateButtons();
    void showStarter();
    void stopWork();
    const shell::importing::ImportKind *kind() const;

    shell::importing::FileHead m_head;
    shell::importing::Plan m_plan;
    shell::importing::Preview m_preview;
    QList<shell::importing::Target> m_targets;
    QList<QStringList> m_offered;
    QString m_columnReasons;
    QThread *m_thread = nullptr;
    int m_run = 0;
    bool m_importing = false;
    bool m_saving = false; // the refused rows are being saved
    std::shared_ptr<std::atomic<bool>> m_previewStop;
    std::shared_ptr<store::Job> m_job;
    bool m_filling = false;
};
