/*
 * Edits the dialling properties of a location and shows a preview of the result. Every handler
 * follows the same path: it passes the user's change to model_, then ShowControls copies the
 * model's whole view back into the widgets. One edit can therefore change other fields, their
 * enabled state and the preview. The dialog keeps no values of its own, and ShowControls blocks
 * signals so that its writes are not taken for user edits.
 */
#include "ui/CDialPropertiesDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "phonebook/CountryEntry.h"
#include "platform/qt/DialerTranslations.h"
#include "platform/qt/DialogUnits.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/qt/WindowTitleRoom.h"
#include "platform/window/ResourceIds.h"
#include "ui/CFilterEdit.h"
#include "ui/LocalePickerOrder.h"

namespace corvane {
namespace {

using Labels = DialPropertiesModel::Labels;

// Both conversions use UTF-8, so valid text survives the round trip from widget to model and back,
// and the comparisons below see no false differences.
QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QString& text) { return text.toStdString(); }

// Replaces the items only when they differ, so that the edit field of an
// editable box keeps its cursor while the user types.
void ShowItems(QComboBox* box, const std::vector<std::string>& items) {
  // The counts are compared first, so items[i] stays in range in the loop, which stops at the
  // first difference.
  bool same = box->count() == static_cast<int>(items.size());
  for (int i = 0; same && i < box->count(); ++i) same = box->itemText(i) == Q(items[i]);
  if (same) return;
  // Refilling loses the current row and, in an editable box, the typed text, so callers must set
  // the selection and then the text afterwards.
  box->clear();
  for (const std::string& item : items) box->addItem(Q(item));
}

// Setting even the same row again would make an editable box replace its text with that row's
// name, wiping out what the user is typing; hence the test.
void ShowSelection(QComboBox* box, int index) {
  if (box->currentIndex() != index) box->setCurrentIndex(index);
}

// setEditText moves the cursor to the end, so text that already matches is left alone.
void ShowEditText(QComboBox* box, const std::string& text) {
  if (box->currentText() != Q(text)) box->setEditText(Q(text));
}

}  // namespace

// An empty order falls back to SortedControlOrder(). The beeper goes to the area code field, the
// rest to the model.
CDialPropertiesDlg::CDialPropertiesDlg(DialLocation& location, const Phonebook& phonebook, const PopRecord* pop,
                                       const DeviceRoot& root, MessageBoxService& messages, Beeper& beeper,
                                       QWidget* parent, CountryRuleTable& countryRules, PickerTextCompare order)
    : QDialog(parent),
      model_(location, phonebook, pop, root, messages, countryRules, order ? std::move(order) : SortedControlOrder()) {
  SetWindowClass(this, "CDialPropertiesDlg");
  AssignWindowHandle(this);
  setWindowTitle(TrText(Labels::kCaption));
  setModal(true);
  DialogUnits units(font());

  dialPrefix_ = new QLineEdit(this);
  callWaiting_ = new QComboBox(this);
  callWaiting_->setEditable(true);
  // Enter must not add typed text as a row, because the handlers pass row numbers to the model as
  // indices into its own lists. The same holds for country_.
  callWaiting_->setInsertPolicy(QComboBox::NoInsert);
  dialUsing_ = new QComboBox(this);
  sameLocation_ = new QCheckBox(tr("Sa&me location"), this);
  country_ = new QComboBox(this);
  country_->setEditable(true);
  country_->setInsertPolicy(QComboBox::NoInsert);
  country_->setMaxVisibleItems(10);
  areaCode_ = new CFilterEdit(beeper, this);
  areaCode_->SetFilterMode(static_cast<int>(FilterEditMode::DigitsOnly));
  areaRule_ = new QComboBox(this);
  preview_ = new QLabel(this);
  // The preview can contain text the user typed; plain text format shows it literally instead of
  // letting Qt detect markup in it.
  preview_->setTextFormat(Qt::PlainText);
  preview_->setFrameShape(QFrame::StyledPanel);
  // Keeps the frame at a readable height even while the preview is empty.
  preview_->setMinimumHeight(units.Y(12));

  SetControlId(dialPrefix_, IDC_DIAL_PREFIX, TrText(Labels::kDialPrefix));
  SetControlId(callWaiting_, IDC_CALL_WAITING, TrText(Labels::kCallWaiting));
  SetControlId(dialUsing_, IDC_DIAL_USING, TrText(Labels::kDialUsing));
  SetControlId(sameLocation_, IDC_SAME_LOCATION);
  SetControlId(country_, IDC_COUNTRY, TrText(Labels::kCountry));
  SetControlId(areaCode_, IDC_AREA_CODE, TrText(Labels::kAreaCode));
  SetControlId(areaRule_, IDC_AREA_RULE, TrText(Labels::kAreaRule));
  SetControlId(preview_, IDC_PREVIEW);

  auto* general = new QGroupBox(TrText(Labels::kGeneralGroup), this);
  auto* generalForm = new QFormLayout(general);
  generalForm->addRow(tr("Dial &prefix:"), dialPrefix_);
  generalForm->addRow(tr("Disable call &waiting:"), callWaiting_);
  generalForm->addRow(tr("Dial &using:"), dialUsing_);

  auto* location_group = new QGroupBox(TrText(Labels::kLocationGroup), this);
  auto* locationForm = new QFormLayout(location_group);
  locationForm->addRow(sameLocation_);
  locationForm->addRow(tr("C&ountry:"), country_);
  locationForm->addRow(tr("&Area code:"), areaCode_);
  locationForm->addRow(tr("Area &rule:"), areaRule_);
  for (QFormLayout* form : {generalForm, locationForm}) {
    form->setContentsMargins(units.X(4), units.Y(3), units.X(4), units.Y(3));
    form->setVerticalSpacing(units.Y(2));
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  }

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  SetControlId(buttons->button(QDialogButtonBox::Ok), IDOK);
  SetControlId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
  connect(buttons, &QDialogButtonBox::accepted, this, &CDialPropertiesDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // The labels carry mnemonics (the automation reports the texts without
  // them); Tab follows the fields as they are read, whatever the layouts'
  // reparenting did to the creation order.
  QWidget* tabOrder[] = {dialPrefix_,
                         callWaiting_,
                         dialUsing_,
                         sameLocation_,
                         country_,
                         areaCode_,
                         areaRule_,
                         buttons->button(QDialogButtonBox::Ok),
                         buttons->button(QDialogButtonBox::Cancel)};
  // Links neighbours in pairs, first to second, second to third and so on, so every widget in the
  // array must exist by now. A new field has to be added to the array at its reading position.
  for (std::size_t i = 1; i < std::size(tabOrder); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(units.X(4), units.Y(4), units.X(4), units.Y(4));
  layout->setSpacing(units.Y(3));
  layout->addWidget(general);
  layout->addWidget(location_group);
  layout->addWidget(preview_);
  layout->addWidget(buttons);

  // ShowControls writes to every field and to preview_, so this must come after all of them are
  // created.
  OnInitDialog();

  connect(dialPrefix_, &QLineEdit::textChanged, this, [this](const QString& text) {
    model_.EditDialPrefix(S(text));
    ShowControls();
  });
  // Picking a row in an editable box also changes its text, so this handler runs first and the
  // activated handler below follows with the row number, which has the last word. country_ works
  // the same way.
  connect(callWaiting_, &QComboBox::editTextChanged, this, [this](const QString& text) {
    model_.TypeCallWaiting(S(text));
    ShowControls();
  });
  connect(callWaiting_, &QComboBox::activated, this, [this](int index) {
    model_.SelectCallWaiting(index);
    ShowControls();
  });
  // activated fires for a user's choice and not for setCurrentIndex, and it fires even when the
  // current row is picked again.
  connect(dialUsing_, &QComboBox::activated, this, [this](int index) {
    model_.SelectDialUsing(index);
    ShowControls();
  });
  // clicked, unlike toggled, is not emitted by setChecked, so this reports the user's clicks
  // alone.
  connect(sameLocation_, &QCheckBox::clicked, this, [this](bool checked) {
    model_.ClickSameLocation(checked);
    ShowControls();
  });
  connect(country_, &QComboBox::editTextChanged, this, [this](const QString& text) {
    model_.TypeCountry(S(text));
    ShowControls();
  });
  connect(country_, &QComboBox::activated, this, [this](int index) {
    model_.SelectCountry(index);
    ShowControls();
  });
  connect(areaCode_, &QLineEdit::textChanged, this, [this](const QString& text) {
    model_.EditAreaCode(S(text));
    ShowControls();
  });
  connect(areaRule_, &QComboBox::activated, this, [this](int index) {
    model_.SelectAreaRule(index);
    ShowControls();
  });
  KeepWindowTitleWhole(*this);
}

CDialPropertiesDlg::~CDialPropertiesDlg() = default;

// The model must prepare its view before ShowControls reads it.
void CDialPropertiesDlg::OnInitDialog() {
  model_.InitDialog();
  ShowControls();
}

// Ok() runs before the dialog closes, so the model has finished its work when exec() returns. The
// dialog closes in every case; nothing here holds it open.
void CDialPropertiesDlg::accept() {
  model_.Ok();
  QDialog::accept();
}

// Can be called after any change, however small: text, rows and selections that already match are
// not touched, so the field being edited keeps its cursor.
void CDialPropertiesDlg::ShowControls() {
  const DialPropertiesModel::Controls& c = model_.View();
  // The blockers last until the function returns. Without them, a setText here would run a
  // handler, change the model and re-enter this function while c is still being copied. preview_
  // needs none, having no handler.
  const QSignalBlocker b1(dialPrefix_), b2(callWaiting_), b3(dialUsing_), b4(sameLocation_), b5(country_),
      b6(areaCode_), b7(areaRule_);

  // setText puts the cursor at the end. If the user inserts a 9 into the middle of "1234", the
  // model's text normally equals the field's, and the cursor stays after the 9.
  if (dialPrefix_->text() != Q(c.dialPrefix)) dialPrefix_->setText(Q(c.dialPrefix));

  // Items, selection, text: the order matters. Refilling changes the current row, and changing the
  // row rewrites the edit text. If the selection goes from 3 to -1 while the user types,
  // setCurrentIndex clears the field and ShowEditText puts the typed text back.
  ShowItems(callWaiting_, c.callWaitingItems);
  ShowSelection(callWaiting_, c.callWaitingSelection);
  ShowEditText(callWaiting_, c.callWaitingText);

  ShowItems(dialUsing_, c.dialUsingItems);
  ShowSelection(dialUsing_, c.dialUsingSelection);

  sameLocation_->setChecked(c.sameLocation);

  ShowItems(country_, c.CountryNames());
  ShowSelection(country_, c.countrySelection);
  ShowEditText(country_, c.countryText);
  // A disabled field is still filled above, so it shows the value the model holds for it.
  country_->setEnabled(c.countryEnabled);

  if (areaCode_->text() != Q(c.areaCode)) areaCode_->setText(Q(c.areaCode));
  areaCode_->setEnabled(c.areaCodeEnabled);

  ShowItems(areaRule_, c.areaRuleItems);
  ShowSelection(areaRule_, c.areaRuleSelection);
  areaRule_->setEnabled(c.areaRuleEnabled);

  preview_->setText(Q(c.preview));
}

}  // namespace corvane
