#include "hunters/HunterWindow.h"

#include "platform/Dialogs.h"
#include "platform/LimitedTextEdit.h"
#include "platform/Pointer.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
struct BoxSpec {
    const char *caption;
    int maxLength;
};
// Captions with access keys that clash neither with each other nor with the
// buttons (S, D, C, X).
constexpr BoxSpec boxSpecs[HunterBox::Count] = {
    {"&First Name", 35}, {"&Last Name", 35},       {"&Address", 35},      {"Addr&ess", 35},
    {"Cit&y", 35},       {"S&tate / Province", 10}, {"&Postal Code", 10}, {"&Home Phone", 35},
    {"Cell Ph&one", 35}, {"E&mail Address", 35},
};
} // namespace

HunterWindow::HunterWindow(QWidget *parent)
    : DataWindow(parent)
{
}

QLayout *HunterWindow::buildHunterFields(qreal textPoints)
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    const int wide = fontMetrics().horizontalAdvance(QLatin1Char('M')) * 22;
    for (int i = 0; i < HunterBox::Count; ++i) {
        QLineEdit *box = makeTextBox(DataLook::arrayName(QStringLiteral("txtBox"), i), boxSpecs[i].maxLength,
                                     textPoints);
        QLabel *label = makeFieldLabel(QString::fromLatin1(boxSpecs[i].caption), box);
        const bool shortBox = boxSpecs[i].maxLength <= 10;
        box->setFixedWidth(shortBox ? wide * 2 / 5 : wide);
        txtBox[std::size_t(i)] = box;
        grid->addWidget(label, i, 0);
        grid->addWidget(box, i, 1, Qt::AlignLeft);
    }
    txtBox[HunterBox::State]->setAlignment(Qt::AlignCenter);
    // Both address lines bear the caption "Address"; a reader tells them apart.
    txtBox[HunterBox::Address2]->setAccessibleName(QStringLiteral("Address, second line"));

    rtBox = new LimitedTextEdit(this);
    rtBox->setObjectName(QStringLiteral("rtBox"));
    rtBox->setMaxLength(255);
    rtBox->setToolTip(QStringLiteral(" Notes limited to 250 characters max!  "));
    rtBox->setFont(DataLook::arial(textPoints));
    rtBox->setMinimumWidth(wide);
    Label1 = makeSectionLabel(QStringLiteral("Label1"), QStringLiteral("&NOTES"), rtBox);
    rtBox->setAccessibleName(QStringLiteral("Notes"));

    auto *notes = new QVBoxLayout;
    notes->setSpacing(4);
    notes->addWidget(Label1);
    notes->addWidget(rtBox, 1);

    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    row->addLayout(grid);
    row->addLayout(notes, 1);
    return row;
}

bool HunterWindow::CheckHunterFields()
{
    struct Required {
        int box;
        const char *message;
    };
    static constexpr Required required[] = {
        {HunterBox::FirstName, "Please enter the first name of this Hunter. "},
        {HunterBox::LastName, "Please enter the last name of this Hunter. "},
        {HunterBox::Address1, "Please enter the address of this Hunter. "},
        {HunterBox::City, "Please enter the city name of this Hunter. "},
        {HunterBox::State, "Please enter the state or province name of this Hunter. "},
    };
    try {
        for (const Required &r : required) {
            QLineEdit *box = txtBox[std::size_t(r.box)];
            if (box->text().isEmpty()) {
                Pointer::arrow();
                Dialogs::show(QString::fromLatin1(r.message), Dialogs::Ok, Dialogs::Warning);
                box->setFocus();
                return false;
            }
        }
    } catch (...) {
    }
    return true;
}

HunterFields HunterWindow::hunterArray(const QString &hunterId) const
{
    const auto text = [this](int i) { return txtBox[std::size_t(i)]->text(); };
    HunterFields f;
    f[HunterPos::HunterID] = hunterId;
    f[HunterPos::FName] = text(HunterBox::FirstName);
    f[HunterPos::LName] = text(HunterBox::LastName);
    f[HunterPos::Add1] = text(HunterBox::Address1);
    f[HunterPos::Add2] = text(HunterBox::Address2);
    f[HunterPos::City] = text(HunterBox::City);
    f[HunterPos::State] = text(HunterBox::State).toUpper();
    f[HunterPos::Zip] = text(HunterBox::PostalCode).toUpper();
    f[HunterPos::Phone1] = text(HunterBox::HomePhone);
    f[HunterPos::Phone2] = text(HunterBox::CellPhone);
    f[HunterPos::Email] = text(HunterBox::Email).toLower();
    f[HunterPos::Hunter] = text(HunterBox::FirstName) + QLatin1Char(' ') + text(HunterBox::LastName);
    f[HunterPos::Notes] = rtBox->toPlainText();
    return f;
}

void HunterWindow::clearBoxes()
{
    for (QLineEdit *box : txtBox) {
        try {
            box->clear();
        } catch (...) {
        }
    }
}

QList<QWidget *> HunterWindow::fieldTabOrder() const
{
    QList<QWidget *> order(txtBox.begin(), txtBox.end());
    order.append(rtBox);
    return order;
}
