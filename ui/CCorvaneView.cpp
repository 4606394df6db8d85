#include "ui/CCorvaneView.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialing/DialLocationRules.h"
#include "phonebook/Phonebook.h"
#include "platform/qt/DialogUnits.h"
#include "platform/qt/QtWindowTimers.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/system/Clock.h"
#include "platform/window/ResourceIds.h"
#include "platform/window/ResourceStrings.h"
#include "platform/window/WaitCursor.h"
#include "settings/BookmarkStore.h"
#include "settings/RasPreferences.h"
#include "settings/UserPreferences.h"
#include "ui/CFilterEdit.h"
#include "ui/CPopListCtrl.h"
#include "ui/LocalePickerOrder.h"
#include "ui/LocationPicture.h"
#include "ui/MainFormDialogs.h"

namespace corvane {
namespace {

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Suspends a control's redrawing for a scope; nested scopes resume only at
// the outermost one.
class RedrawSuspended {
 public:
  explicit RedrawSuspended(QWidget* widget) : widget_(widget), was_(widget->updatesEnabled()) {
    widget_->setUpdatesEnabled(false);
  }
  ~RedrawSuspended() { widget_->setUpdatesEnabled(was_); }
  RedrawSuspended(const RedrawSuspended&) = delete;
  RedrawSuspended& operator=(const RedrawSuspended&) = delete;

 private:
  QWidget* widget_;
  bool was_;
};

template <class Entry>
const Entry* ChosenEntry(const QComboBox* picker, const std::vector<PickerItem<Entry>>& items) {
  const int index = picker->currentIndex();
  if (index < 0 || static_cast<std::size_t>(index) >= items.size()) return nullptr;
  return items[static_cast<std::size_t>(index)].entry;
}

template <class Entry>
void ShowPickerItems(QComboBox* picker, std::vector<PickerItem<Entry>>& items, const PickerTextCompare& order) {
  // The picker is a sorted list: the items go in already in its order.
  SortPickerItems(items, order);
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(items.size()));
  for (const auto& item : items) texts << Q(item.text);
  picker->addItems(texts);
  picker->setCurrentIndex(-1);
}

WindowTimers& TimersOf(CorvaneViewContext& context, std::unique_ptr<WindowTimers>& own) {
  if (context.timers) return *context.timers;
  own = std::make_unique<QtWindowTimers>();
  return *own;
}

}  // namespace

CCorvaneView::CCorvaneView(CorvaneViewContext context, QWidget* parent)
    : QWidget(parent),
      context_(std::move(context)),
      timers_(TimersOf(context_, ownTimers_)),
      rules_(context_.phonebook, context_.root, context_.messages,
             context_.countryRules ? *context_.countryRules : CountryRuleTable::Process()),
      pickerOrder_(context_.pickerOrder ? context_.pickerOrder : LocalePickerOrder(QLocale::system())) {
  SetWindowClass(this, "CCorvaneView");
  sortState_ = ListSortState{};
  CreateControls();
  timers_.SetHandler([this](std::uint32_t id) { OnTimer(id); });
}

CCorvaneView::~CCorvaneView() {
  timers_.KillTimer(kAreaCodeTimerId);
  timers_.SetHandler(nullptr);
}

void CCorvaneView::CreateControls() {
  DialogUnits units(font());
  setMinimumSize(units.Size(kWidthUnits, kHeightUnits));
  resize(units.Size(kWidthUnits, kHeightUnits));

  auto label = [&](int id, const char* text, int x, int y, int w) {
    auto* l = new QLabel(QString::fromLatin1(text), this);
    SetControlId(l, id);
    l->setGeometry(units.X(x), units.Y(y), units.X(w), units.Y(10));
    return l;
  };
  auto picker = [&](int id, const char* name, int x, int y, int w) {
    auto* box = new QComboBox(this);
    SetControlId(box, id, QString::fromLatin1(name));
    box->setGeometry(units.X(x), units.Y(y) - units.Y(1), units.X(w), units.Y(12));
    box->setMaxVisibleItems(10);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(4);
    return box;
  };
  auto button = [&](int id, const char* text, int x, int y, int w, int h) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    SetControlId(b, id);
    b->setGeometry(units.X(x), units.Y(y), units.X(w), units.Y(h));
    b->setAutoDefault(false);
    return b;
  };

  locationGroup_ = new QGroupBox(QStringLiteral("Location"), this);
  locationGroup_->setGeometry(units.Rect(0, 1, 131, 65));
  // The handheld's group box: the title sits on the frame's top line.
  locationGroup_->setStyleSheet(QStringLiteral(
      "QGroupBox { border: 1px solid palette(mid); margin-top: %1px; }"
      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: %2px; padding: 0 %3px; }")
                                    .arg(units.Y(4))
                                    .arg(units.X(4))
                                    .arg(units.X(1)));

  label(1001, "Country:", 3, 11, 37);
  country_ = picker(IDC_COUNTRY, "Country:", 41, 11, 90);
  label(1002, "State:", 3, 24, 37);
  state_ = picker(IDC_STATE, "State:", 41, 24, 63);
  label(1004, "City:", 3, 37, 37);
  city_ = picker(IDC_CITY, "City:", 41, 37, 63);
  label(1010, "Area Code:", 3, 51, 37);

  areaCode_ = new CFilterEdit(context_.beeper, this);
  areaCode_->SetFilterMode(static_cast<int>(FilterEditMode::DigitsOnly));
  SetControlId(areaCode_, IDC_AREA_CODE, QStringLiteral("Area Code:"));
  areaCode_->setGeometry(units.Rect(41, 50, 63, 12));

  clear_ = button(IDC_CLEAR, "Clear", 105, 50, 26, 12);

  picture_ = new QLabel(this);
  SetControlId(picture_, IDC_PICTURE);
  picture_->setGeometry(units.Rect(105, 23, 26, 26));
  picture_->setFrameShape(QFrame::Box);
  picture_->setAlignment(Qt::AlignCenter);
  picture_->setPixmap(DrawLocationPicture(qMin(units.X(26), units.Y(26)) - 4));

  list_ = new CPopListCtrl(this);
  SetControlId(list_, IDC_POP_LIST);
  list_->setGeometry(units.Rect(0, 69, 131, 46));

  dialProperties_ = button(IDC_DIAL_PROPERTIES, " Dial Properties...", 2, 118, 62, 12);
  dialStringBox_ = new QLineEdit(this);
  SetControlId(dialStringBox_, IDC_DIAL_STRING);
  dialStringBox_->setGeometry(units.Rect(66, 118, 66, 12));

  connect_ = button(IDC_CONNECT, "Connect", 22, 132, 39, 12);
  connect_->setDefault(true);
  exit_ = button(IDC_EXIT, "Exit", 75, 132, 39, 12);

  // A compact look for a handheld screen: no padding beyond the frames.
  for (QWidget* w : {static_cast<QWidget*>(areaCode_), static_cast<QWidget*>(dialStringBox_)})
    w->setStyleSheet(QStringLiteral("QLineEdit { padding: 0px; }"));

  connect(country_, &QComboBox::activated, this, [this](int) { OnCountryChosen(); });
  connect(state_, &QComboBox::activated, this, [this](int) { OnStateChosen(); });
  connect(city_, &QComboBox::activated, this, [this](int) { OnCityChosen(); });
  connect(areaCode_, &QLineEdit::textChanged, this, [this](const QString&) { OnAreaCodeChanged(); });
  connect(clear_, &QPushButton::clicked, this, [this] { OnClear(); });
  connect(dialProperties_, &QPushButton::clicked, this, [this] { OnDialProperties(); });
  connect(connect_, &QPushButton::clicked, this, [this] { OnConnect(); });
  connect(exit_, &QPushButton::clicked, this, [this] { OnExit(); });
  connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClick(column); });
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { RefreshSelection(false); });
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { RefreshSelection(false); });
}

void CCorvaneView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!initialized_) OnInitialUpdate();
}

void CCorvaneView::keyPressEvent(QKeyEvent* event) {
  // The form's dialog keys: Enter presses the focused push button, else the
  // default one (Connect) when it is enabled.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    QPushButton* target = focused && focused->parentWidget() == this ? focused : connect_;
    if (target->isEnabled()) target->click();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void CCorvaneView::SetLocationOfRules() {
  const DialLocation& location = context_.preferences.location;
  rules_.SetLocation(location.fromCountryCode, location.fromAreaCode);
}

void CCorvaneView::OnInitialUpdate() {
  if (initialized_) return;
  initialized_ = true;
  UserPreferences& prefs = context_.preferences;
  EnsureLocationCountry(prefs.location);
  SetLocationOfRules();

  list_->InsertColumn(Q(LoadResourceString(101)), prefs.colWidth[0]);
  list_->InsertColumn(Q(LoadResourceString(105)), prefs.colWidth[1]);

  // Fill the pickers and restore the saved choice.
  {
    context_.waitCursor.Begin();
    ClearPicker(state_);
    list_->Model().Clear();
    RedrawSuspended listRedraw(list_);
    {
      RedrawSuspended countryRedraw(country_);
      ClearPicker(country_);
      countryItems_ = CountryPickerItems(context_.phonebook);
      ShowPickerItems(country_, countryItems_, pickerOrder_);
    }
    if (!prefs.country.empty()) {
      const int index = FindItemByPrefix(countryItems_, prefs.country, pickerOrder_);
      if (index >= 0) {
        country_->setCurrentIndex(index);
        OnCountryChosen();
      }
    }
    if (!prefs.region.empty() && country_->currentIndex() >= 0) {
      const int index = FindItemByPrefix(stateItems_, prefs.region, pickerOrder_);
      if (index >= 0) {
        state_->setCurrentIndex(index);
        OnStateChosen();
      }
    }
    if (!prefs.city.empty()) {
      const int index = FindItemByPrefix(cityItems_, prefs.city, pickerOrder_);
      if (index >= 0) {
        city_->setCurrentIndex(index);
        OnCityChosen();
      }
    }
    if (!prefs.areaCode.empty()) SetAreaCodeSilently(prefs.areaCode);
    SelectSavedRow();
    context_.waitCursor.End();
    RefreshSelection(true);
  }

  // Once more with all four choices, the area code included.
  RebuildWithWaitCursor();

  list_->setFocus(Qt::OtherFocusReason);
  SelectSavedRow();
}

void CCorvaneView::SelectSavedRow() {
  const int row = RestoredRow(context_.preferences.selectedPop, list_->RowCount());
  if (row >= 0) list_->SelectRow(row);
}

void CCorvaneView::RebuildWithWaitCursor() {
  WaitCursorScope wait(context_.waitCursor);
  {
    RedrawSuspended redraw(list_);
    RebuildList();
  }
  RefreshSelection(true);
}

PopFilter CCorvaneView::CaptureFilter() const {
  PopFilter filter;
  if (const CountryEntry* country = ChosenEntry(country_, countryItems_)) {
    filter.anyCountry = false;
    filter.country = country->code;
  }
  if (const RegionEntry* region = ChosenEntry(state_, stateItems_)) {
    filter.anyRegion = false;
    filter.region = region->regionCode;
  }
  if (const CityEntry* city = ChosenEntry(city_, cityItems_)) {
    filter.anyCity = false;
    filter.city = city->cityName;
    filter.cityRegion = city->regionCode;
  }
  const std::string areaCode = areaCode_->text().toStdString();
  if (!areaCode.empty()) {
    filter.anyAreaCode = false;
    filter.areaCode = areaCode;
  }
  return filter;
}

std::vector<const PopRecord*> CCorvaneView::MatchingPops(const PopFilter& filter) const {
  std::vector<const PopRecord*> rows;
  for (const PopRecord& pop : context_.phonebook.Pops())
    if (MatchesFilter(filter, pop)) rows.push_back(&pop);
  return rows;
}

void CCorvaneView::ShowRows(std::vector<const PopRecord*> rows) {
  SortPops(rows, sortState_);
  list_->Model().SetRecords(std::move(rows));
}

void CCorvaneView::RebuildList() {
  const PopFilter filter = CaptureFilter();
  list_->Model().Clear();
  ShowRows(MatchingPops(filter));
}

void CCorvaneView::ClearPicker(QComboBox* picker) {
  picker->clear();
  if (picker == country_) countryItems_.clear();
  if (picker == state_) stateItems_.clear();
  if (picker == city_) cityItems_.clear();
}

void CCorvaneView::FillStatePicker(const CountryEntry& country) {
  stateItems_ = StatePickerItems(context_.phonebook, country);
  ShowPickerItems(state_, stateItems_, pickerOrder_);
}

void CCorvaneView::FillCityPicker(const CountryEntry& country, const RegionEntry* region) {
  cityItems_ = CityPickerItems(context_.phonebook, country, region);
  ShowPickerItems(city_, cityItems_, pickerOrder_);
}

void CCorvaneView::OnCountryChosen() {
  const CountryEntry* country = ChosenEntry(country_, countryItems_);
  if (!country) return;
  {
    RedrawSuspended redraw(list_);
    WaitCursorScope wait(context_.waitCursor);
    sortState_.allCityPlacement = country->allCityPlacement;
    ClearPicker(state_);
    ClearPicker(city_);
    list_->Model().Clear();
    // The filter is taken before the area-code box is emptied below, so
    // the list keeps the area code the user had typed.
    const PopFilter filter = CaptureFilter();
    FillStatePicker(*country);
    std::vector<const PopRecord*> rows = MatchingPops(filter);
    FillCityPicker(*country, nullptr);
    ShowRows(std::move(rows));
    RefreshSelection(true);
  }
  SetAreaCodeSilently("");
}

void CCorvaneView::OnStateChosen() {
  const CountryEntry* country = ChosenEntry(country_, countryItems_);
  if (!country) return;
  RedrawSuspended redraw(list_);
  ClearPicker(city_);
  list_->Model().Clear();
  const PopFilter filter = CaptureFilter();
  std::vector<const PopRecord*> rows = MatchingPops(filter);
  FillCityPicker(*country, ChosenEntry(state_, stateItems_));
  ShowRows(std::move(rows));
  RefreshSelection(true);
}

void CCorvaneView::OnCityChosen() {
  if (city_->currentIndex() < 0) return;
  list_->Model().Clear();
  ShowRows(MatchingPops(CaptureFilter()));
  RefreshSelection(true);
}

void CCorvaneView::SetAreaCodeText(const std::string& text) {
  const QString value = Q(text);
  if (areaCode_->text() == value) {
    OnAreaCodeChanged();
  } else {
    areaCode_->setText(value);
  }
}

void CCorvaneView::SetAreaCodeSilently(const std::string& text) {
  areaCodeArmed_ = false;
  settingSilently_ = true;
  SetAreaCodeText(text);
  settingSilently_ = false;
}

void CCorvaneView::OnAreaCodeChanged() {
  // Only the silent set's own expiry is swallowed: a change made since then
  // (the user typing, Clear) still gets its rebuild.
  if (!settingSilently_) areaCodeArmed_ = true;
  timers_.KillTimer(kAreaCodeTimerId);
  timers_.SetTimer(kAreaCodeTimerId, kAreaCodeDelayMs);
}

void CCorvaneView::OnTimer(std::uint32_t id) {
  if (id != kAreaCodeTimerId) return;
  timers_.KillTimer(kAreaCodeTimerId);
  if (areaCodeArmed_) RebuildWithWaitCursor();
  areaCodeArmed_ = true;
}

void CCorvaneView::OnClear() {
  country_->setCurrentIndex(-1);
  ClearPicker(state_);
  ClearPicker(city_);
  list_->Model().Clear();
  SetAreaCodeText("");
  dialString_.clear();
  dialStringBox_->clear();
  RefreshSelection(true);
}

void CCorvaneView::RefreshSelection(bool focus) {
  int first = -1;
  const int count = list_->SelectedCount(&first);
  dialStringBox_->setEnabled(count == 1);
  connect_->setEnabled(count >= 1);
  if (count == 0) {
    selectedPop_ = nullptr;
  } else {
    selectedPop_ = list_->Model().RecordAt(first);
    if (selectedPop_ && FollowSelectedPop(context_.preferences.location, *selectedPop_)) SetLocationOfRules();
  }
  ComputeDialString();
  state_->setEnabled(!(country_->currentIndex() >= 0 && state_->count() == 0));
  if (focus && list_->RowCount() > 0 && count == 0) list_->FocusRow(0);
}

void CCorvaneView::ComputeDialString() {
  if (!selectedPop_) {
    dialString_.clear();
  } else {
    DialLocation& location = context_.preferences.location;
    if (AdoptCountryOfPop(location, *selectedPop_)) SetLocationOfRules();
    numberPart_.clear();
    dialString_ = rules_.ComposeDialString(*selectedPop_, location.access, location.callType,
                                           location.callWaiting, numberPart_);
  }
  dialStringBox_->setText(Q(dialString_));
  // Shown from its start, as the handheld's edit control shows a set text.
  dialStringBox_->setCursorPosition(0);
}

void CCorvaneView::OnColumnClick(int column) {
  ClickColumn(sortState_, column);
  list_->Model().Sort(sortState_);
  int first = -1;
  if (list_->SelectedCount(&first) > 0) list_->EnsureVisible(first);
}

void CCorvaneView::OnDialProperties() {
  context_.dialogs.RunDialProperties(this, selectedPop_);
  SetLocationOfRules();
  ComputeDialString();
}

void CCorvaneView::UpdateData() { dialString_ = dialStringBox_->text().toStdString(); }

void CCorvaneView::AfterUserInfoStored() {
  UserPreferences& prefs = context_.preferences;
  // The tunnel uses the login's own values when the policy says so, as the
  // preferences' read pass sets them; entering them here must do the same.
  if (context_.policy.vpnSameUserInfo) {
    prefs.vpnUserName = prefs.userName;
    prefs.vpnPassword = prefs.password;
    prefs.vpnSavePassword = prefs.savePassword;
  }
}

bool CCorvaneView::PassPreConnectChecks() {
  UserPreferences& prefs = context_.preferences;
  if (prefs.userName.empty() || prefs.domain.empty() || prefs.password.empty()) {
    if (!context_.dialogs.RunUserInfo(this, 0, true)) return false;
    AfterUserInfoStored();
  }
  if (context_.policy.vpnEnabled && (prefs.vpnUserName.empty() || prefs.vpnPassword.empty())) {
    if (!context_.dialogs.RunUserInfo(this, 1, true)) return false;
    AfterUserInfoStored();
  }
  if (prefs.device.empty() || prefs.deviceType.empty()) {
    std::optional<DeviceChoice> device = context_.dialogs.RunDeviceSelect(this, prefs.device);
    if (!device) return false;
    prefs.device = device->name;
    prefs.deviceType = device->type;
  }
  return true;
}

void CCorvaneView::OnConnect() {
  UpdateData();
  const std::vector<const PopRecord*> pops = list_->SelectedRecords();
  if (pops.empty()) return;
  if (!PassPreConnectChecks()) return;
  SaveChoices();
  RunConnectionStatus(numberPart_, pops);
}

void CCorvaneView::RunConnectionStatus(const std::string& numberPart, const std::vector<const PopRecord*>& pops) {
  hide();
  const bool endProgram = context_.dialogs.RunConnectionStatus(this, numberPart, pops);
  if (endProgram) {
    context_.waitCursor.Begin();
    context_.clock.Sleep(kExitDelayMs);
    OnExit();
    return;
  }
  show();
  list_->setFocus(Qt::OtherFocusReason);
}

void CCorvaneView::OnExit() {
  context_.waitCursor.Begin();
  SaveChoices();
  if (context_.savePreferences) {
    context_.savePreferences();
  } else {
    context_.preferences.SaveUserPreferences();
  }
  if (context_.endProcess) context_.endProcess(0);
}

void CCorvaneView::SaveChoices() {
  UpdateData();
  UserPreferences& prefs = context_.preferences;
  prefs.country = country_->currentText().toStdString();
  prefs.region = state_->currentText().toStdString();
  prefs.city = city_->currentText().toStdString();
  prefs.areaCode = areaCode_->text().toStdString();
  int first = -1;
  prefs.selectedPop = list_->SelectedCount(&first) > 0 ? first : -1;
  prefs.colWidth[0] = list_->ColumnWidth(0);
  prefs.colWidth[1] = list_->ColumnWidth(1);
}

void CCorvaneView::OnAddBookmark() {
  UpdateData();
  if (list_->SelectedCount() != 1 || !selectedPop_) return;
  context_.dialogs.RunAddBookmark(this, std::string(selectedPop_->CITY()), numberPart_, *selectedPop_);
}

void CCorvaneView::OnSelectBookmark() {
  BookmarkStore copy(context_.bookmarks);
  const BookmarksOutcome outcome = context_.dialogs.RunBookmarks(this, copy);
  if (outcome.ok && outcome.changed) context_.bookmarks.TakeOver(copy);
  if (outcome.popId.empty()) return;
  UpdateData();
  const PopRecord* target = nullptr;
  for (const PopRecord& pop : context_.phonebook.Pops()) {
    if (pop.POP() == outcome.popId) {
      target = &pop;
      break;
    }
  }
  if (!target) return;
  // A bookmark's call needs the same credentials and line device as Connect's.
  if (!PassPreConnectChecks()) return;
  SaveChoices();
  RunConnectionStatus(outcome.dialString, {target});
}

void CCorvaneView::OnUserInfo() {
  if (context_.dialogs.RunUserInfo(this, 0, false)) AfterUserInfoStored();
}

void CCorvaneView::OnDevice() {
  UserPreferences& prefs = context_.preferences;
  if (std::optional<DeviceChoice> device = context_.dialogs.RunDeviceSelect(this, prefs.device)) {
    prefs.device = device->name;
    prefs.deviceType = device->type;
  }
}

bool CCorvaneView::OnCommand(int commandId) {
  switch (commandId) {
    case ID_APP_EXIT:
      OnExit();
      return true;
    case ID_OPTIONS_DEVICE:
      OnDevice();
      return true;
    case ID_OPTIONS_USERINFO:
      OnUserInfo();
      return true;
    case ID_BOOKMARKS_ADD:
      OnAddBookmark();
      return true;
    case ID_BOOKMARKS_SELECT:
      OnSelectBookmark();
      return true;
    default:
      return false;
  }
}

std::optional<bool> CCorvaneView::CommandEnabled(int commandId) {
  if (commandId == ID_BOOKMARKS_ADD) return list_->SelectedCount() == 1;
  return std::nullopt;
}

}  // namespace corvane
