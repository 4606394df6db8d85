/*
 * Builds the main form's widgets and connects their signals to a MainFormModel, which answers by
 * calling back the private MainFormWindow methods implemented here. A choice in a picker, for
 * example, goes out through a lambda to the model, and comes back as SetPickerItems, SetListRows
 * and ShowDialString calls. The view keeps no rules of its own, so these methods only translate
 * between the model's standard types and Qt's. The order at start matters: the model is made
 * first, the controls next, and the first show fills them through OnInitialUpdate. Dialogs go to
 * MainFormDialogs with this view as their parent.
 */
#include "ui/CCorvaneView.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/qt/DialogUnits.h"
#include "platform/qt/QtWindowTimers.h"
#include "platform/qt/WindowIdentity.h"
#include "platform/window/ResourceStrings.h"
#include "ui/AnchoredLayout.h"
#include "ui/CFilterEdit.h"
#include "ui/CPopListCtrl.h"
#include "ui/ElidedComboBox.h"
#include "ui/LocalePickerOrder.h"
#include "ui/LocationPicture.h"
#include "ui/MainFormDialogs.h"
#include "ui/PopListModel.h"

namespace corvane {
namespace {

// The length is passed along, so the view's text need not end in a null character.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Repacks the view's context for the model. The two callbacks and the picker order are moved out
// of the context, so they must not be used from it afterwards; the references and plain pointers
// stay usable, and the constructor still reads context.root later.
MainFormContext ModelContext(CorvaneViewContext& context, std::unique_ptr<WindowTimers>& ownTimers) {
  WindowTimers* timers = context.timers;
  // The caller's ownTimers is the view's member declared before model_, so it already exists when
  // it is filled here and is destroyed only after the model that works with these timers.
  if (!timers) {
    ownTimers = std::make_unique<QtWindowTimers>();
    timers = ownTimers.get();
  }
  // The initialisers are positional and must keep the order in which MainFormContext takes them;
  // the optional mobile parts are set by name below.
  MainFormContext model{context.phonebook,
                        context.preferences,
                        context.bookmarks,
                        context.policy,
                        context.root,
                        context.messages,
                        context.waitCursor,
                        context.clock,
                        *timers,
                        std::move(context.savePreferences),
                        std::move(context.endProcess),
                        context.countryRules,
                        context.pickerOrder ? std::move(context.pickerOrder) : SortedControlOrder()};
  model.devices = context.devices;
  model.mobilePlans = context.mobilePlans;
  model.mobileDatabase = context.mobileDatabase;
  return model;
}

}  // namespace

// Members are initialised in the order the class declares them, so ownTimers_ is ready when
// ModelContext fills it. The model receives this view as its window while no control exists yet:
// nothing may call the MainFormWindow methods before CreateControls has run.
CCorvaneView::CCorvaneView(CorvaneViewContext context, QWidget* parent)
    : QWidget(parent),
      dialogs_(context.dialogs),
      beeper_(context.beeper),
      mobilePlans_(context.mobilePlans),
      model_(ModelContext(context, ownTimers_), *this),
      figures_(QualityFigures::Load(context.root)) {
  SetWindowClass(this, "CCorvaneView");
  CreateControls();
}

// The body runs while model_ is still alive; the members go after it and the child widgets last,
// in QWidget's destructor, where they may still emit signals. The disconnect works because the
// connections in CreateControls name this view as their context object, and the recursive search
// also reaches nested objects such as the list's header.
CCorvaneView::~CCorvaneView() {
  // The controls outlive the model (they go with the widget): their last
  // notices must not reach it.
  for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
}

void CCorvaneView::CreateControls() {
  DialogUnits units(font());
  const QSize base = units.Size(kWidthUnits, kHeightUnits);
  // With the template size as the minimum, the anchors only ever share out extra room and never
  // have to shrink a control.
  setMinimumSize(base);
  resize(base);
  // The handheld's template at its own size; with more room the pickers, the
  // area-code box and the dial string widen, the list takes the height, and
  // what sits right of or below them follows.
  auto* layout = new AnchoredLayout(base, this);
  // An anchor gives shares of the extra room in the order move right, widen, move down, grow
  // taller. With 300 pixels more width, {0, 1, 0, 0} makes a control 300 wider and {1, 0, 0, 0}
  // shifts it 300 to the right.
  constexpr Anchor kWiden{0, 1, 0, 0};
  constexpr Anchor kRight{1, 0, 0, 0};

  // A label's room reaches its field's left edge: the template's 37 units
  // leave a unit of the gap unused, and "Area Code:" needs it. The label is
  // drawn where the template draws it either way.
  auto label = [&](int id, const char* text, int x, int y, int fieldX) {
    auto* l = new QLabel(tr(text), this);
    SetControlId(l, id);
    layout->Add(l, QRect(units.X(x), units.Y(y), units.X(fieldX) - units.X(x), units.Y(10)));
    return l;
  };
  // The box starts one unit above the y it is given and is 12 units high. The layout test computes
  // the same rectangle with the same expression, so a change here needs one there.
  auto picker = [&](int id, const char* name, int x, int y, int w) {
    auto* box = new ElidedComboBox(this);
    SetControlId(box, id, tr(name));
    layout->Add(box, QRect(units.X(x), units.Y(y) - units.Y(1), units.X(w), units.Y(12)), kWiden);
    box->setMaxVisibleItems(10);
    // The size hint then depends on a fixed four characters instead of the longest item, so a long
    // place name cannot press for a wider form; the layout decides the real width.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(4);
    return box;
  };
  auto button = [&](int id, const char* text, QRect rect, Anchor anchor) {
    auto* b = new QPushButton(tr(text), this);
    SetControlId(b, id);
    layout->Add(b, rect, anchor);
    // Auto-default would let a focused button take over the default role in a dialog. Which button
    // Enter presses is decided in keyPressEvent instead.
    b->setAutoDefault(false);
    return b;
  };

  // The group box is a sibling of the controls it frames, not their parent, so it has to be
  // created before them: later siblings are stacked on top, and a box made last would cover them
  // and catch their mouse clicks.
  locationGroup_ = new QGroupBox(tr("Location"), this);
  layout->Add(locationGroup_, units.Rect(0, 1, 131, 65), kWiden);
  // The handheld's group box: the title sits on the frame's top line.
  locationGroup_->setStyleSheet(QStringLiteral(
      "QGroupBox { border: 1px solid palette(mid); margin-top: %1px; }"
      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: %2px; padding: 0 %3px; }")
                                    .arg(units.Y(4))
                                    .arg(units.X(4))
                                    .arg(units.X(1)));

  // QT_TR_NOOP only marks the literal so that the translation tools find it; the lookup happens at
  // run time in the helper's tr call. The label runs from x 3 to its field at 41, so it is 38
  // units wide.
  QLabel* countryLabel = label(1001, QT_TR_NOOP("&Country:"), 3, 11, 41);
  country_ = picker(IDC_COUNTRY, QT_TR_NOOP("Country:"), 41, 11, 90);
  stateLabel_ = label(1002, QT_TR_NOOP("&State:"), 3, 24, 41);
  state_ = picker(IDC_STATE, QT_TR_NOOP("State:"), 41, 24, 63);

  cityLabel_ = label(1004, QT_TR_NOOP("Ci&ty:"), 3, 37, 41);
  city_ = picker(IDC_CITY, QT_TR_NOOP("City:"), 41, 37, 63);
  QLabel* areaLabel = label(1010, QT_TR_NOOP("&Area Code:"), 3, 51, 41);

  // The filter refuses a typed letter, leaves the text as it was and sounds the beeper.
  areaCode_ = new CFilterEdit(beeper_, this);
  areaCode_->SetFilterMode(static_cast<int>(FilterEditMode::DigitsOnly));
  SetControlId(areaCode_, IDC_AREA_CODE, tr("Area Code:"));
  layout->Add(areaCode_, units.Rect(41, 50, 63, 12), kWiden);
  areaCode_->setAccessibleDescription(
      tr("Digits only; the list shows the access points of this area code"));

  clear_ = button(IDC_CLEAR, QT_TR_NOOP("C&lear"), units.Rect(105, 50, 26, 12), kRight);
  clear_->setAccessibleDescription(tr("Empties the area code and lists every access point"));

  picture_ = new QLabel(this);
  SetControlId(picture_, IDC_PICTURE);
  layout->Add(picture_, units.Rect(105, 23, 26, 26), kRight);
  picture_->setFrameShape(QFrame::Box);
  picture_->setAlignment(Qt::AlignCenter);
  // Horizontal and vertical units can come to different pixel counts, so the smaller side sets the
  // size, less 4 pixels to stay inside the frame. If 26 units came to 52 by 56 pixels, the picture
  // would be drawn at 48.
  picture_->setPixmap(DrawLocationPicture(qMin(units.X(26), units.Y(26)) - 4));
  picture_->setAccessibleName(tr("Location picture"));
  picture_->setAccessibleDescription(tr("A globe: the chosen location"));

  // A buddy makes the label's mnemonic move the focus to the field. ShowMobileLine changes only
  // the label texts, so these ties hold for both kinds of line.
  countryLabel->setBuddy(country_);
  stateLabel_->setBuddy(state_);
  cityLabel_->setBuddy(city_);
  areaLabel->setBuddy(areaCode_);

  list_ = new CPopListCtrl(this);
  SetControlId(list_, IDC_POP_LIST);
  list_->Model().SetQualityFigures(&figures_);
  layout->Add(list_, units.Rect(0, 69, 131, 46), Anchor{0, 1, 0, 1});
  list_->setAccessibleName(tr("Access points"));
  list_->setAccessibleDescription(
      tr("The access points of the chosen location; Connect dials the selected ones"));

  constexpr Anchor kBelowList{0, 0, 1, 0};
  dialProperties_ = button(IDC_DIAL_PROPERTIES, QT_TR_NOOP(" &Dial Properties..."), units.Rect(2, 118, 62, 12), kBelowList);
  dialStringBox_ = new QLineEdit(this);
  SetControlId(dialStringBox_, IDC_DIAL_STRING);
  layout->Add(dialStringBox_, units.Rect(66, 118, 66, 12), Anchor{0, 1, 1, 0});
  dialStringBox_->setAccessibleName(tr("Dial string"));
  dialStringBox_->setAccessibleDescription(tr("The number Connect dials for the selected access point"));

  // The two buttons stay centred under the list.
  constexpr Anchor kBottomCentre{0.5, 0, 1, 0};
  // Both buttons move by half of the extra width, so the gap of 14 units between them, 75 - (22 +
  // 39), stays the same at any size.
  connect_ = button(IDC_CONNECT, QT_TR_NOOP("Co&nnect"), units.Rect(22, 132, 39, 12), kBottomCentre);
  connect_->setDefault(true);
  exit_ = button(IDC_EXIT, QT_TR_NOOP("E&xit"), units.Rect(75, 132, 39, 12), kBottomCentre);

  // Reading order: the location's controls row by row, then the list, the
  // dial properties and dial string, and the two buttons.
  QWidget* order[] = {country_, state_,          city_,          areaCode_, clear_,
                      list_,    dialProperties_, dialStringBox_, connect_,  exit_};
  // Each call places the second widget right after the first in the focus chain, so the pairs have
  // to be linked from front to back.
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  // A compact look for a handheld screen: no padding beyond the frames.
  for (QWidget* w : {static_cast<QWidget*>(areaCode_), static_cast<QWidget*>(dialStringBox_)})
    w->setStyleSheet(QStringLiteral("QLineEdit { padding: 0px; }"));

  // The pickers' current items are the model's to know, whoever changes
  // them; a choice is the user's (or the automation's) activation.
  for (QComboBox* picker : {country_, state_, city_}) {
    // The id is captured by value, since the loop variable is gone when the signal fires. The
    // index signal also fires for changes the model makes through SetPickerItems and
    // SetPickerIndex, so this notice can arrive in the middle of the model's own call; the
    // activated signals below fire for a user's choice and not for those.
    const int id = ControlId(picker);
    connect(picker, &QComboBox::currentIndexChanged, this,
            [this, id](int index) { model_.OnPickerIndexChanged(id, index); });
  }
  connect(country_, &QComboBox::activated, this, [this](int) { model_.OnCountryChosen(); });
  connect(state_, &QComboBox::activated, this, [this](int) { model_.OnStateChosen(); });
  connect(city_, &QComboBox::activated, this, [this](int) { model_.OnCityChosen(); });
  // textChanged also fires when the model sets the text through SetAreaCodeText, not just on
  // typing. The model's AreaCodeTriggerArmed state is what keeps such a silent set from rebuilding
  // the list.
  connect(areaCode_, &QLineEdit::textChanged, this, [this](const QString&) { model_.OnAreaCodeChanged(); });
  connect(clear_, &QPushButton::clicked, this, [this] { model_.OnClear(); });
  connect(dialProperties_, &QPushButton::clicked, this, [this] { model_.OnDialProperties(); });
  connect(connect_, &QPushButton::clicked, this, [this] { model_.OnConnect(); });
  connect(exit_, &QPushButton::clicked, this, [this] { model_.OnExit(); });
  connect(list_->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { model_.OnColumnClick(column); });
  // This connects to the list's present selection model. Giving the list another item model would
  // replace that object, and both this connection and the next would be lost.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { model_.RefreshSelection(false); });
  // The current row can move without any change of the selection, as with Ctrl and an arrow key,
  // so selectionChanged alone would miss it.
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { model_.RefreshSelection(false); });
}

void CCorvaneView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A show event also comes when the form returns after a call has hidden it; the check keeps the
  // pickers and the list from being filled again and the user's choices from being lost.
  if (!model_.Initialized()) model_.OnInitialUpdate();
}

void CCorvaneView::keyPressEvent(QKeyEvent* event) {
  // The form's dialog keys: Enter presses the focused push button, else the
  // default one (Connect) when it is enabled.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    // Only a button that is a direct child of the form counts as focused. With the focus on Clear,
    // Enter presses Clear; with it in the list or a text field that leaves the key unhandled,
    // Enter presses Connect.
    QPushButton* target = focused && focused->parentWidget() == this ? focused : connect_;
    if (target->isEnabled()) target->click();
    // Accepted even when the target is disabled, so that Enter does nothing then and does not
    // travel on to the parent window.
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Ids without a case are looked up among the child widgets, and that search can come back empty,
// which is why SetRedraw and EnableControl test the result.
QWidget* CCorvaneView::Control(int controlId) {
  switch (controlId) {
    case IDC_COUNTRY:
      return country_;
    case IDC_STATE:
      return state_;
    case IDC_CITY:
      return city_;
    case IDC_AREA_CODE:
      return areaCode_;
    case IDC_POP_LIST:
      return list_;
    case IDC_DIAL_STRING:
      return dialStringBox_;
    case IDC_CONNECT:
      return connect_;
    default:
      return FindControl(this, controlId);
  }
}

// Any id other than the country's or the state's gives the city picker, so the result is never
// null once the controls exist and callers use it unchecked.
QComboBox* CCorvaneView::Picker(int pickerId) const {
  if (pickerId == IDC_COUNTRY) return country_;
  if (pickerId == IDC_STATE) return state_;
  return city_;
}

// Returns the state found before the call, so that a caller can put it back and nested calls do
// not switch painting on too early. An id without a control reports true.
bool CCorvaneView::SetRedraw(int controlId, bool on) {
  QWidget* control = Control(controlId);
  if (!control) return true;
  const bool was = control->updatesEnabled();
  control->setUpdatesEnabled(on);
  return was;
}

void CCorvaneView::EnableControl(int controlId, bool enabled) {
  if (QWidget* control = Control(controlId)) control->setEnabled(enabled);
}

void CCorvaneView::SetFormVisible(bool visible) {
  if (visible) {
    show();
  } else {
    hide();
  }
}

void CCorvaneView::SetPickerItems(int pickerId, const std::vector<std::string>& texts) {
  QComboBox* picker = Picker(pickerId);
  picker->clear();
  if (texts.empty()) return;
  QStringList items;
  items.reserve(static_cast<qsizetype>(texts.size()));
  for (const std::string& text : texts) items << Q(text);
  picker->addItems(items);
  // Adding items to an empty combo box makes the first one current, so with France and United
  // States the form would show France as chosen. Resetting to -1 leaves nothing chosen until
  // SetPickerIndex is called.
  picker->setCurrentIndex(-1);
}

void CCorvaneView::SetPickerIndex(int pickerId, int index) { Picker(pickerId)->setCurrentIndex(index); }

std::string CCorvaneView::AreaCodeText() { return areaCode_->text().toStdString(); }

void CCorvaneView::SetAreaCodeText(const std::string& text) { areaCode_->setText(Q(text)); }

std::string CCorvaneView::DialStringText() { return dialStringBox_->text().toStdString(); }

void CCorvaneView::ShowDialString(const std::string& text) {
  dialStringBox_->setText(Q(text));
  // Shown from its start, as the handheld's edit control shows a set text.
  dialStringBox_->setCursorPosition(0);
}

void CCorvaneView::AddListColumn(const std::string& title, int width) { list_->InsertColumn(Q(title), width); }

int CCorvaneView::ListColumnWidth(int column) { return list_->ColumnWidth(column); }

// Only the vector is moved: its elements are bare pointers, and the records behind them must stay
// in place for as long as the rows are shown.
void CCorvaneView::SetListRows(std::vector<const PopRecord*> rows) { list_->Model().SetRecords(std::move(rows)); }

void CCorvaneView::SetListRowsOrdered(std::vector<const PopRecord*> rows, const ListSortState& state,
                                      const Phonebook& phonebook) {
  // The number of rows on the first page is known to the widget alone, so it is added here and not
  // by the caller.
  list_->Model().SetRecordsOrdered(std::move(rows), state, &phonebook, list_->FirstPageRows());
}

void CCorvaneView::SortListRows(const ListSortState& state) { list_->Model().Sort(state); }

int CCorvaneView::ListRowCount() { return list_->RowCount(); }

const PopRecord* CCorvaneView::ListRecordAt(int row) { return list_->Model().RecordAt(row); }

int CCorvaneView::ListSelectedCount(int* first) { return list_->SelectedCount(first); }

std::vector<const PopRecord*> CCorvaneView::ListSelectedRecords() { return list_->SelectedRecords(); }

void CCorvaneView::SelectListRow(int row) { list_->SelectRow(row); }

void CCorvaneView::FocusListRow(int row) { list_->FocusRow(row); }

void CCorvaneView::EnsureListRowVisible(int row) { list_->EnsureVisible(row); }

void CCorvaneView::FocusList() { list_->setFocus(Qt::OtherFocusReason); }

void CCorvaneView::ShowMobileLine(bool mobile) {
  // A mobile line's pickers are its operators and their plans; the list
  // shows each plan's name and its APN.
  stateLabel_->setText(mobile ? tr("Op&erator:") : tr("&State:"));
  // Each mnemonic letter must be free on the form. C, A, L, D, N and X belong to other controls,
  // which leaves E and P for a mobile line, and S and T for a modem line.
  cityLabel_->setText(mobile ? tr("&Plan:") : tr("Ci&ty:"));
  // The id stays the same; the call is repeated to replace the picker's accessible name, which has
  // to follow the label text.
  SetControlId(state_, IDC_STATE, mobile ? tr("Operator:") : tr("State:"));
  SetControlId(city_, IDC_CITY, mobile ? tr("Plan:") : tr("City:"));
  PopListModel& rows = list_->Model();
  // Without a plan book the list goes back to showing each access point's city and number.
  rows.SetMobilePlans(mobile ? mobilePlans_ : nullptr);
  rows.SetColumnTitle(0, mobile ? tr("Plan") : QString::fromStdString(LoadResourceString(mainform::kCityColumnString)));
  rows.SetColumnTitle(1,
                      mobile ? tr("APN") : QString::fromStdString(LoadResourceString(mainform::kNumberColumnString)));
  list_->setAccessibleDescription(
      mobile ? tr("The plans of the chosen operator; Connect dials the selected ones")
             : tr("The access points of the chosen location; Connect dials the selected ones"));
}

bool CCorvaneView::RunUserInfo(int startPage, bool validate) { return dialogs_.RunUserInfo(this, startPage, validate); }

std::optional<DeviceChoice> CCorvaneView::RunDeviceSelect(const std::string& deviceName) {
  return dialogs_.RunDeviceSelect(this, deviceName);
}

void CCorvaneView::RunDialProperties(const PopRecord* pop) { dialogs_.RunDialProperties(this, pop); }

// The dialog is parented to this view although the model hides the form for the duration of the
// call.
bool CCorvaneView::RunConnectionStatus(const std::string& numberPart, const std::vector<const PopRecord*>& pops) {
  return dialogs_.RunConnectionStatus(this, numberPart, pops);
}

void CCorvaneView::RunAddBookmark(const std::string& name, const std::string& dialString, const PopRecord& pop) {
  dialogs_.RunAddBookmark(this, name, dialString, pop);
}

BookmarksOutcome CCorvaneView::RunBookmarks(BookmarkStore& workingCopy) { return dialogs_.RunBookmarks(this, workingCopy); }

}  // namespace corvane
