#include "shell/frmAbout.h"

#include "app/Globals.h"
#include "desktop/AppInfo.h"
#include "desktop/Pointer.h"
#include "desktop/ProgramFolder.h"
#include "formats/RtfReader.h"
#include "widgets/DataWindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace shell {

namespace {

QFont makeFont(const QString &family, qreal points, QFont::Weight weight = QFont::Bold) {
    QFont f(family);
    f.setPointSizeF(points);
    f.setWeight(weight);
    return f;
}

QLabel *centredLabel(QWidget *parent, const char *name, const QFont &f, const QColor &colour = QColor()) {
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    if (colour.isValid()) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, colour);
        label->setPalette(p);
    }
    return label;
}

} // namespace

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmAbout"));
    setModal(true);
    buildControls();
    Form_Load();
}

QString frmAbout::builtInNotice() {
    return AppInfo::title() + QStringLiteral("  ") + AppInfo::version() + QStringLiteral("\n") +
           AppInfo::legalNotice() +
           QStringLiteral("\n\nThis program is provided as it is, without warranty of any kind, express or implied, "
                          "including but not limited to the warranties of merchantability and fitness for a "
                          "particular purpose. The whole risk as to the quality and performance of the program "
                          "is with you. In no event shall the maker be liable for any damages arising out of the "
                          "use of or the inability to use this program.");
}

void frmAbout::buildControls() {
    QFont base = makeFont(QStringLiteral("Arial"), 9.75, QFont::Normal);
    setFont(base);

    lblHeader = centredLabel(this, "lblHeader", DataLook::arialBlack(14.25), DataLook::darkBlue());
    lblHeader->setFrameShape(QFrame::Box);
    lblHeader->setMargin(6);
    lblHeader->setAutoFillBackground(true);
    {
        QPalette p = lblHeader->palette();
        p.setColor(QPalette::Window, Qt::white);
        lblHeader->setPalette(p);
    }
    lblHeader->setText(QStringLiteral("Tallowby"));

    rtBox = new QTextEdit(this);
    rtBox->setObjectName(QStringLiteral("rtBox"));
    rtBox->setAccessibleName(QStringLiteral("About this program"));
    rtBox->setReadOnly(true);
    rtBox->setFont(base);
    rtBox->setMinimumSize(440, 220);
    rtBox->setPlainText(builtInNotice());

    Label2 = centredLabel(this, "Label2", makeFont(QStringLiteral("Lucida Handwriting"), 9));
    Label2->setText(QStringLiteral("Corvale"));
    Label3 = centredLabel(this, "Label3", makeFont(QStringLiteral("Arial"), 8.25));
    Label3->setText(QStringLiteral("27 Fenwick Mill Road, Ashby Hollow, VT 05741"));

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setFont(DataLook::arialBlack(14.25));
    cmdOK->setDefault(true);
    cmdOK->setMinimumWidth(140);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);

    lblCompany = centredLabel(this, "lblCompany", makeFont(QStringLiteral("Arial Narrow"), 9), DataLook::darkBlue());
    lblCity = centredLabel(this, "lblCity", makeFont(QStringLiteral("Arial Narrow"), 9), DataLook::darkBlue());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    layout->addWidget(lblHeader);
    layout->addWidget(rtBox);
    layout->addWidget(Label2);
    layout->addWidget(Label3);
    layout->addWidget(cmdOK, 0, Qt::AlignHCenter);
    layout->addWidget(lblCompany);
    layout->addWidget(lblCity);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Each step stands alone: a missing icon or text file leaves its control as it was.
void frmAbout::Form_Load() {
    Pointer::arrow(this);
    const QString iconPath = ProgramFolder::file(QStringLiteral("/images/corvale.ico"));
    if (QFileInfo::exists(iconPath) && !QImageReader(iconPath).read().isNull())
        setWindowIcon(QIcon(iconPath));
    const QString version = AppInfo::title() + QStringLiteral("  ") + AppInfo::version();
    setWindowTitle(QStringLiteral("About ") + version);
    lblHeader->setText(version);
    QFile text(ProgramFolder::file(QStringLiteral("/text/About.rtf")));
    if (text.open(QIODevice::ReadOnly)) {
        const QByteArray rtf = text.readAll();
        if (text.error() == QFileDevice::NoError)
            Rtf::read(rtf, rtBox->document());
        rtBox->moveCursor(QTextCursor::Start);
    }
    lblCompany->setText(QStringLiteral("Licensed to ") + app::OwnerName);
    lblCity->setText(app::OwnerCityLine);
    QCoreApplication::processEvents();
}

void frmAbout::showModal(QWidget *parent) {
    frmAbout window(parent);
    window.exec();
}

void frmAbout::cmdOK_Click() {
    QCoreApplication::processEvents();
    accept();
}

} // namespace shell
