/*
 * Lets the user pick a line device from a list or by typing its name, with the device's kind shown
 * below. The combo box handlers pass a row number to model_, or -1 for no match, and ShowKind then
 * reads the kind back from the model. The model holds the selection that counts, since the box's
 * own current row can lag behind typed text. The constructor builds the widgets first and fills
 * them last through OnInitDialog.
 */
#include "ui/CDeviceSelectDlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/DialogUnits.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/qt/WindowTitleRoom.h"
#include "platform/window/ResourceIds.h"
#include "ui/LocalePickerOrder.h"

namespace corvane {

CDeviceSelectDlg::CDeviceSelectDlg(const std::string& currentName, LineDeviceList& devices, TelephonyService& telephony,
                                   RemoteAccessService& remote, MessageBoxService& messages,
                                   const RasEntry& networkTemplate, QWidget* parent, std::uintptr_t moduleInstance,
                                   DeviceSelectModel::NameOrder order)
    : QDialog(parent),
      model_(devices, telephony, remote, messages, networkTemplate, currentName, moduleInstance,
             order ? std::move(order) : SortedControlOrder()),
      currentName_(currentName) {
  SetWindowClass(this, "CDeviceSelectDlg");
  AssignWindowHandle(this);
  setWindowTitle(tr("Device Selection"));
  setModal(true);
  DialogUnits units(font());

  auto* label = new QLabel(tr("&Select a device"), this);
  device_ = new QComboBox(this);
  device_->setEditable(true);
  // Without NoInsert, Enter in the edit field would add the typed text as a new row, and box rows
  // would no longer match the model's item indices.
  device_->setInsertPolicy(QComboBox::NoInsert);
  // Qt gives an editable box a completer by default. It could extend a typed "Acme" to "Acme ISDN"
  // and so select a device the user has not fully named.
  device_->setCompleter(nullptr);
  device_->setMinimumWidth(units.X(120));
  SetControlId(device_, deviceselect::IDC_DEVICE, tr("Select a device"));
  // A choice from the list selects its item; typed text selects the item of
  // exactly that name, or none.
  connect(device_, &QComboBox::currentIndexChanged, this, [this](int i) {
    // Rows equal indices into model_.Items(), because OnInitDialog adds the items in that order; i
    // is -1 when no row is current.
    model_.Select(i);
    ShowKind();
  });
  connect(device_, &QComboBox::editTextChanged, this, [this](const QString& text) {
    const int current = device_->currentIndex();
    if (current >= 0 && device_->itemText(current) == text) {
      model_.Select(current);  // the chosen item's own text (names need not be unique)
    } else {
      // findText returns -1 when no item matches, which clears the model's selection even though
      // the box keeps its old current row.
      model_.Select(device_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    ShowKind();
  });
  kind_ = new QLabel(this);
  kind_->setObjectName(QStringLiteral("deviceKind"));
  kind_->setAccessibleName(tr("Kind of line"));

  auto* ok = new QPushButton(tr("OK"), this);
  SetControlId(ok, IDOK);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &CDeviceSelectDlg::accept);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  SetControlId(cancel, IDCANCEL);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* configure = new QPushButton(tr("C&onfigure..."), this);
  SetControlId(configure, deviceselect::IDC_CONFIGURE);
  connect(configure, &QPushButton::clicked, this, &CDeviceSelectDlg::OnConfigure);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(configure);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(units.X(7), units.Y(7), units.X(7), units.Y(7));
  layout->setSpacing(units.Y(3));
  label->setBuddy(device_);
  layout->addWidget(label);
  layout->addWidget(device_);
  layout->addWidget(kind_);
  layout->addStretch();
  layout->addLayout(buttons);

  OnInitDialog();
  KeepWindowTitleWhole(*this);
}

CDeviceSelectDlg::~CDeviceSelectDlg() = default;

void CDeviceSelectDlg::OnInitDialog() {
  model_.Initialize();
  // Adding the first item to an empty box makes row 0 current. Unblocked, that would reach
  // model_.Select(0) and overwrite the selection Initialize made before it is read below.
  const QSignalBlocker block(device_);
  device_->clear();
  for (const auto& item : model_.Items()) device_->addItem(QString::fromStdString(item.name));
  device_->setCurrentIndex(model_.Selection());
  // Nothing preselected: the box still shows the stored name.
  if (model_.Selection() < 0) device_->setEditText(QString::fromStdString(currentName_));
  // Needed explicitly, as the blocked signals did not run the handlers that normally refresh the
  // kind.
  ShowKind();
}

void CDeviceSelectDlg::ShowKind() { kind_->setText(QString::fromStdString(model_.SelectedKindText())); }

void CDeviceSelectDlg::accept() {
  // When Ok() returns false the dialog stays open, so the user can correct the choice.
  if (model_.Ok()) QDialog::accept();
}

void CDeviceSelectDlg::OnConfigure() { model_.Configure(); }

}  // namespace corvane
