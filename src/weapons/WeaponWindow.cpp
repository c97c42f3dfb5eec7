#include "weapons/WeaponWindow.h"

#include "app/RecordFlow.h"
#include "app/WeaponTypes.h"
#include "platform/Clock.h"
#include "platform/Convert.h"
#include "platform/LanguageOrder.h"
#include "platform/LimitedTextEdit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// Access keys clash neither with each other, the type list (Y), the date
// (Q), the notes (T), the buttons (S, D, C, X) nor the main window's menu
// titles (F, U, R, O, W, H), which would take the key first.
const std::array<BoxSpec, WeaponBox::Count> weaponBoxes = {{
    {.caption = "&Manufacturer", .maxLength = 35, .field = "Manufacturer", .position = WeaponPos::Manufacturer},
    {.caption = "Mod&el", .maxLength = 35, .field = "Model", .position = WeaponPos::Model},
    {.caption = "Cali&ber / Gauge", .maxLength = 35, .field = "CalGauge", .position = WeaponPos::CalGauge},
    {.caption = "Ser&ial Number", .maxLength = 35, .field = "SN", .position = WeaponPos::SN},
    {.caption = "Draw &Length", .maxLength = 10, .field = "DrawLength", .position = WeaponPos::DrawLength},
    {.caption = "Draw Wei&ght", .maxLength = 10, .field = "DrawWeight", .position = WeaponPos::DrawWeight},
    {.caption = "&Arrow Type", .maxLength = 35, .field = "Arrow", .position = WeaponPos::Arrow},
    {.caption = "Origi&nal Cost", .maxLength = 10, .field = "Cost", .alignment = Qt::AlignRight},
    {.caption = "Current &Value", .maxLength = 10, .field = "ValueNow", .alignment = Qt::AlignRight},
}};

WeaponWindow::WeaponWindow(QWidget *parent) : DataWindow(parent) {}

QLayout *WeaponWindow::buildWeaponFields(qreal textPoints) {
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    const int wide = fontMetrics().horizontalAdvance(QLatin1Char('M')) * 30;

    cboBox = new QComboBox(this);
    cboBox->setObjectName(QStringLiteral("cboBox"));
    cboBox->setEditable(false);
    cboBox->setFont(DataLook::arial(textPoints));
    cboBox->setToolTip(QStringLiteral(" Select Weapon Type here  "));
    QStringList types = WeaponTypes::all();
    LanguageOrder::sort(types);
    cboBox->addItems(types);
    cboBox->setCurrentIndex(-1);
    cboBox->setFixedWidth(wide);
    grid->addWidget(makeFieldLabel(QStringLiteral("Weapon T&ype"), cboBox, textPoints), 0, 0);
    grid->addWidget(cboBox, 0, 1, Qt::AlignLeft);

    const QList<QLabel *> labels = makeTextBoxes(txtBox, weaponBoxes, textPoints, textPoints);
    for (int i = 0; i < WeaponBox::Count; ++i) {
        QLineEdit *box = txtBox[std::size_t(i)];
        box->setFixedWidth(weaponBoxes[std::size_t(i)].maxLength <= 10 ? wide * 2 / 5 : wide);
        grid->addWidget(labels[i], i + 1, 0);
        grid->addWidget(box, i + 1, 1, Qt::AlignLeft);
    }
    lblType = labels[WeaponBox::CalGauge];
    lblType->setObjectName(QStringLiteral("lblType"));

    datBox = new QDateEdit(this);
    datBox->setObjectName(QStringLiteral("datBox"));
    datBox->setCalendarPopup(true);
    datBox->setMinimumDate(QDate(1900, 1, 1));
    datBox->setDisplayFormat(Convert::shortDateFormat());
    datBox->setFont(DataLook::arial(textPoints));
    datBox->setFixedWidth(wide * 3 / 5);
    grid->addWidget(makeFieldLabel(QStringLiteral("Date Acc&quired"), datBox, textPoints), WeaponBox::Count + 1, 0);
    grid->addWidget(datBox, WeaponBox::Count + 1, 1, Qt::AlignLeft);

    rtBox = new LimitedTextEdit(this);
    rtBox->setObjectName(QStringLiteral("rtBox"));
    rtBox->setMaxLength(255);
    rtBox->setToolTip(QStringLiteral(" Notes are limited to 250 characters max! "));
    rtBox->setFont(DataLook::arial(textPoints));
    rtBox->setFixedHeight(fontMetrics().height() * 4);
    lblNotes = makeSectionLabel(QStringLiteral("lblNotes"), QStringLiteral("No&tes"), rtBox);

    connect(cboBox, &QComboBox::currentIndexChanged, this, &WeaponWindow::cboBox_Click);

    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    column->addLayout(grid);
    column->addWidget(lblNotes);
    column->addWidget(rtBox);
    return column;
}

void WeaponWindow::cboBox_Click() {
    if (cboBox->currentIndex() < 0)
        return;
    // By the type's text: the list's own order follows the user's language.
    const bool bow = WeaponTypes::isBow(int(WeaponTypes::all().indexOf(cboBox->currentText())));
    txtBox[WeaponBox::CalGauge]->setEnabled(!bow);
    txtBox[WeaponBox::DrawLength]->setEnabled(bow);
    txtBox[WeaponBox::DrawWeight]->setEnabled(bow);
    txtBox[WeaponBox::ArrowType]->setEnabled(bow);
}

bool WeaponWindow::ValidateWeapon() {
    if (cboBox->currentText().isEmpty())
        return app::failValidation(QStringLiteral("Please select the Weapon Type. "), cboBox);
    if (txtBox[WeaponBox::Manufacturer]->text().isEmpty())
        return app::failValidation(QStringLiteral("Please enter the name of the Manufacturer. "),
                                   txtBox[WeaponBox::Manufacturer]);
    if (txtBox[WeaponBox::Model]->text().isEmpty())
        return app::failValidation(QStringLiteral("Please enter the Model of this weapon. "), txtBox[WeaponBox::Model]);
    if (datBox->date() > Clock::today())
        return app::failValidation(QStringLiteral("Date Accquired can't be later than the current date. "), datBox);
    return true;
}

WeaponRecord WeaponWindow::weaponRecord(const QString &weaponId) const {
    WeaponRecord r;
    r.text[WeaponPos::WeaponID] = weaponId;
    r.text[WeaponPos::WeaponType] = cboBox->currentText();
    FieldTables::boxesToArray(r.text, txtBox, weaponBoxes);
    // An empty box is no number: it is not taken as 0.
    r.numbers[WeaponNum::Cost] = Convert::toSingle(txtBox[WeaponBox::Cost]->text());
    r.numbers[WeaponNum::ValueNow] = Convert::toSingle(txtBox[WeaponBox::Value]->text());
    r.acquired = datBox->date();
    r.text[WeaponPos::Notes] = rtBox->toPlainText();
    return r;
}

void WeaponWindow::cmdClear_Click() {
    for (QLineEdit *box : txtBox) {
        box->setEnabled(true);
        box->clear();
    }
    datBox->setDate(Clock::today());
    rtBox->clear();
    cboBox->setCurrentIndex(-1);
    cboBox->setFocus();
}

void WeaponWindow::cmdExit_Click() {
    letEventsRun();
    close();
}

QList<QWidget *> WeaponWindow::fieldTabOrder() const {
    QList<QWidget *> order{cboBox};
    order.append(QList<QWidget *>(txtBox.begin(), txtBox.end()));
    order << datBox << rtBox;
    return order;
}
