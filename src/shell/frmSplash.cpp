#include "shell/frmSplash.h"

#include "app/Globals.h"
#include "desktop/AppInfo.h"
#include "desktop/Pointer.h"
#include "desktop/ProgramFolder.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace shell {

namespace {

QFont boldFont(const QString &family, qreal points) {
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(true);
    return f;
}

QLabel *label(QWidget *parent, const char *name, const QFont &f, Qt::Alignment align = Qt::AlignLeft) {
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(f);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

} // namespace

// --- picture -----------------------------------------------------------------

PictureBox::PictureBox(QWidget *parent) : QFrame(parent) {}

void PictureBox::setPicture(const WmfImage &picture) {
    m_picture = picture;
    update();
}

void PictureBox::paintEvent(QPaintEvent *event) {
    QFrame::paintEvent(event);
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_picture.paint(p, QRectF(contentsRect()));
}

// --- splash --------------------------------------------------------------------

frmSplash::frmSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmSplash"));
    buildControls();
}

void frmSplash::buildControls() {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::Box);
    Frame1->setFrameShadow(QFrame::Raised);
    Frame1->setLineWidth(2);

    lblLicenseTo = label(Frame1, "lblLicenseTo", boldFont(QStringLiteral("Arial Narrow"), 8.25));
    lblLicenseTo->setText(QStringLiteral("Initalizing"));
    proBar = new QProgressBar(Frame1);
    proBar->setObjectName(QStringLiteral("proBar"));
    proBar->setAccessibleName(QStringLiteral("Start-up progress"));
    proBar->setTextVisible(false);
    proBar->setFixedHeight(16);

    imgLogo = new PictureBox(Frame1);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setAccessibleName(QStringLiteral("Tallowby picture"));
    imgLogo->setFixedSize(190, 190);

    lblCompany = label(Frame1, "lblCompany", boldFont(QStringLiteral("Arial"), 12));
    lblCompany->setText(QStringLiteral("Owner Name"));
    lblCity = label(Frame1, "lblCity", boldFont(QStringLiteral("Arial"), 12));
    lblCity->setText(QStringLiteral("City"));
    lblProductName = label(Frame1, "lblProductName", boldFont(QStringLiteral("Arial"), 26.25), Qt::AlignHCenter);
    lblProductName->setText(AppInfo::title());
    lblVersion = label(Frame1, "lblVersion", boldFont(QStringLiteral("Arial"), 11.25), Qt::AlignRight);
    lblVersion->setText(QStringLiteral("Version"));
    lblWarning = label(Frame1, "lblWarning", boldFont(QStringLiteral("Arial Narrow"), 8.25));
    lblWarning->setWordWrap(true);

    auto *top = new QHBoxLayout;
    top->addWidget(lblLicenseTo);
    top->addWidget(proBar, 1);

    auto *right = new QVBoxLayout;
    right->addWidget(lblCompany);
    right->addWidget(lblCity);
    right->addStretch();
    right->addWidget(lblProductName);
    right->addWidget(lblVersion);
    right->addStretch();

    auto *middle = new QHBoxLayout;
    middle->setSpacing(18);
    middle->addWidget(imgLogo);
    middle->addLayout(right, 1);

    auto *inside = new QVBoxLayout(Frame1);
    inside->setContentsMargins(14, 12, 14, 12);
    inside->setSpacing(10);
    inside->addLayout(top);
    inside->addLayout(middle);
    inside->addWidget(lblWarning);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(Frame1);
    setFixedSize(560, 320);
}

void frmSplash::run() {
    frmSplash splash;
    splash.Form_Load();
    splash.unload();
}

void frmSplash::Form_Load() {
    app::NewDataStore();
    const WmfImage logo = WmfImage::fromFile(ProgramFolder::file(QStringLiteral("/images/hunter-1.wmf")));
    if (!logo.isNull())
        imgLogo->setPicture(logo);
    lblLicenseTo->setText(QStringLiteral("Initalizing: "));
    lblCompany->setText(app::OwnerName);
    lblCity->setText(app::OwnerCityLine);
    lblVersion->setText(QStringLiteral("Version ") + AppInfo::version());
    lblProductName->setText(AppInfo::title());
    lblWarning->setText(AppInfo::legalNotice());
    Pointer::hourglass(this);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        move(room.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    RunSplashProgress();
}

void frmSplash::RunSplashProgress() {
    proBar->setRange(0, 16);
    int counter = 0;
    while (counter <= 16) {
        proBar->setValue(counter);
        ++counter;
        if (counter < 16) {
            app::Pause(0);
            ++counter;
        } else {
            break;
        }
    }
    Pointer::arrow(this);
}

void frmSplash::unload() {
    m_closing = true;
    close();
}

void frmSplash::closeEvent(QCloseEvent *event) {
    if (m_closing)
        event->accept();
    else
        event->ignore();
}

// Escape and the like do nothing here.
void frmSplash::keyPressEvent(QKeyEvent *event) {
    event->accept();
}

} // namespace shell
