#pragma once

#include "formats/WmfImage.h"

#include <QFrame>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace shell {

// A picture stretched to fill its frame.
class PictureBox : public QFrame {
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);
    void setPicture(const WmfImage &picture);
    const WmfImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WmfImage m_picture;
};

// The start-up splash: product, version and owner while a progress bar runs.
// The user cannot close it; start-up does, through unload().
class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);

    // Start-up's whole use of the splash: load (show and run), then unload.
    static void run();

    // Fills the window, shows it and runs the progress; returns when done.
    void Form_Load();
    void RunSplashProgress();
    // Closes the window for good.
    void unload();

    QFrame *Frame1 = nullptr;
    QLabel *lblLicenseTo = nullptr;
    QProgressBar *proBar = nullptr;
    PictureBox *imgLogo = nullptr;
    QLabel *lblCompany = nullptr;
    QLabel *lblCity = nullptr;
    QLabel *lblProductName = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblWarning = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildControls();
    bool m_closing = false;
};

} // namespace shell

// The names callers used before the shell had a namespace of its own.
using shell::frmSplash;
using shell::PictureBox;
