/*
 * Builds the main window, its menus and its tray icon, and shows the counts of the configuration
 * chosen in the box. Set-up has two stages: the constructor makes the controls, loads the settings
 * and picks the tray icons; the first showEvent makes the menus, adds the tray icon, fills the box
 * and starts polling. From then on the box's signals lead to ShowSelectedStatus, which reads a
 * slot of the mailbox table and writes the counters. Buttons and menu items carry a command
 * number, and timers an id that SetTimer passes to the table or the flash timer.
 */
#include "app/NotifierDlg.h"

#include "config/SettingsStore.h"
#include "platform/Accessibility.h"
#include "platform/DropDownComboBox.h"
#include "platform/IconFile.h"
#include "platform/MessageBox.h"
#ifdef Q_OS_WIN
#include "platform/SystemMenu.h"
#endif
#include "res/Icons.h"
#include "res/Resource.h"
#include "res/Strings.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The command number travels with the button as a property, so the button can be recognised
// whatever language its caption is in.
QPushButton* MakeButton(const QString& caption, int id, bool enabled, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setProperty("commandId", id);
    button->setEnabled(enabled);
    return button;
}

// A counter is a read-only field that looks like the plain figure it shows: Tab reaches it, and
// a screen reader speaks it with its label ("Unread Messages", 5).
QLineEdit* MakeCounter(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setReadOnly(true);
    field->setFrame(false);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setMinimumWidth(60);
    // Without a frame the field would still be filled with the base colour; a transparent base
    // lets the window's background through.
    QPalette palette = field->palette();
    palette.setBrush(QPalette::Base, Qt::transparent);
    field->setPalette(palette);
    return field;
}

// Screen readers announce the main window as the program's window, not as a dialog it opened.
QAccessibleInterface* MainWindowAccessible(const QString& className, QObject* object) {
    // Qt asks the installed factories about objects of many classes; null leaves the question to
    // the next one.
    if (className == QLatin1String("CNotifierDlg") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

// The number kept in the action's data is what FindMenuItem searches for.
QAction* CNotifierDlg::AddItem(QMenu* menu, const QString& caption, int id) {
    QAction* action = menu->addAction(caption);
    action->setData(id);
    return action;
}

// The order of the steps matters: ChooseTrayIcons reads slot 0 and hands over m_hIcon, so it
// follows both the loading of the settings and of the built-in icon. The menus and the tray icon
// do not exist yet when this returns; OnInitDialog makes them.
CNotifierDlg::CNotifierDlg(const QString& configName, CSettingsStore& store, QWidget* parent)
    : QDialog(parent), m_strConfigName(configName), m_notifier(this, &m_tray), m_store(store),
      m_table(store, *this) {
    m_notifier.SetMailboxTable(&m_table);
    QAccessible::installFactory(MainWindowAccessible); // once: Qt keeps no factory twice
    setWindowTitle(QStringLiteral("Kerbo"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // One start gives one timeout, so flashing goes on only as long as the timer is started again.
    m_flashTimer.setSingleShot(true);
    connect(&m_flashTimer, &QTimer::timeout, this, [this] { OnTimer(TimerId::Flash); });
    WatchTable();
    WatchMute();
#ifdef Q_OS_WIN
    AddAboutToSystemMenu(*this, Strings::Load(Ids::AboutMenu), [this] { OnAbout(); });
#endif

    m_hIcon = LoadBuiltInIcon(BuiltInIcon::Postbox);
    // Every window of the program carries Kerbo's icon: the options, the boxes, the dialogs.
    QApplication::setWindowIcon(m_hIcon);
    BuildControls();
    LoadConfigurations();
    ChooseTrayIcons();
    m_strTip = QStringLiteral("Kerbo");
}

// The exchange sets the flag and tests its old value in one step, so OnDestroy is not run again
// for a window already closing, and a mute change that arrives meanwhile is ignored by WatchMute's
// handler.
CNotifierDlg::~CNotifierDlg() {
    // Not closed: the table's slots end their connections as they go.
    if (!std::exchange(m_bClosing, true))
        OnDestroy();
}

void CNotifierDlg::BuildControls() {
    auto* status = new QGroupBox(tr("Message Status"), this);
    auto* counters = new QGridLayout(status);
    const auto addCounter = [&](const QString& caption) {
        auto* label = new QLabel(caption, status);
        QLineEdit* counter = MakeCounter(status);
        SetLabel(label, counter);
        // Read once, before either widget is added: adding the label makes the grid a row longer,
        // and a second reading would put the counter one row below its label.
        const int row = counters->rowCount();
        counters->addWidget(label, row, 0);
        counters->addWidget(counter, row, 1);
        return counter;
    };
    m_lblUnread = addCounter(tr("Unread Messages"));
    m_lblTotal = addCounter(tr("Total Messages"));
    m_lblDeleted = addCounter(tr("Deleted Messages"));

    m_cbConfig = new CDropDownComboBox(this);
    m_cbConfig->setMinimumContentsLength(18);
    auto* configLabel = new QLabel(tr("Configuration:"), this);
    SetLabel(configLabel, m_cbConfig);

    // Made after the left column's controls: the window's first control, the one in focus
    // when it opens, is the configuration box.
    m_btnCheckMail = MakeButton(tr("Check &New Mail"), Id::CheckMail, false, this);
    m_btnResetCounter = MakeButton(tr("&Reset Current Counter"), Id::ResetCounter, false, this);
    m_btnRunMailClient = MakeButton(tr("Run &Mail Client"), Id::RunMailClient, true, this);
    auto* quit = MakeButton(tr("&Quit"), Id::Quit, true, this);
    auto* help = MakeButton(tr("&Help", "button"), Id::Help, true, this);
    m_btnResetAll = MakeButton(tr("Reset &All Counters"), Id::ResetAll, false, this);

    auto* left = new QVBoxLayout;
    left->addWidget(configLabel);
    left->addWidget(m_cbConfig);
    left->addWidget(status);
    left->addStretch();

    auto* right = new QVBoxLayout;
    for (QPushButton* button :
         {m_btnCheckMail, m_btnResetCounter, m_btnResetAll, m_btnRunMailClient})
        right->addWidget(button);
    right->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(quit);
    bottom->addWidget(help);
    right->addLayout(bottom);

    // The left column alone has a stretch factor, so extra width goes to it and the buttons keep
    // theirs.
    auto* columns = new QHBoxLayout(this);
    columns->addLayout(left, 1);
    columns->addLayout(right);

    // Tab goes as the window reads: the left column from the top, then the right.
    const QList<QWidget*> readingOrder = {
        m_cbConfig,        m_lblUnread,   m_lblTotal,         m_lblDeleted, m_btnCheckMail,
        m_btnResetCounter, m_btnResetAll, m_btnRunMailClient, quit,         help};
    // setTabOrder links two neighbours at a time, so the ten controls need nine calls, from
    // configuration box and unread counter to Quit and Help. A control added to the window needs a
    // place in the list as well.
    for (qsizetype i = 1; i < readingOrder.size(); ++i)
        setTabOrder(readingOrder[i - 1], readingOrder[i]);

    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // The names are read again as the list opens, and the counters follow once it closes or Enter
    // is pressed. Choosing an entry from code does not by itself change the counters.
    connect(m_cbConfig, &CDropDownComboBox::dropDown, this, &CNotifierDlg::RefillConfigCombo);
    connect(m_cbConfig, &CDropDownComboBox::closeUp, this, &CNotifierDlg::ShowSelectedStatus);
    connect(m_cbConfig->lineEdit(), &QLineEdit::returnPressed, this,
            &CNotifierDlg::OnConfigEntered);
}

// Runs once, from OnInitDialog. The window is the parent of both menus and deletes them with
// itself.
void CNotifierDlg::BuildMenus() {
    m_trayMenu = new QMenu(this);
    m_pTrayPopup = m_trayMenu;
    AddItem(m_pTrayPopup, tr("&Open"), Id::TrayOpen);
    AddItem(m_pTrayPopup, tr("O&ptions"), Id::TrayOptions);
    AddItem(m_pTrayPopup, tr("&About"), Id::TrayAbout);
    m_pTrayPopup->addSeparator();
    AddItem(m_pTrayPopup, tr("&Check New Mail"), Id::TrayCheckMail);
    AddItem(m_pTrayPopup, tr("&Reset Counter"), Id::TrayResetCounter);
    AddItem(m_pTrayPopup, tr("Re&set All Counters"), Id::TrayResetAll);
    m_pTrayPopup->addSeparator();
    // This number is shared with the main menu's item and the window's button, and
    // UpdateRunMailClientAvailability relies on that to find the item in both menus. Most other
    // tray items have a number of their own.
    AddItem(m_pTrayPopup, tr("Run &Mail Client"), Id::RunMailClient);
    m_pTrayPopup->addSeparator();
    AddMuteItems();
    m_pTrayPopup->addSeparator();
    AddItem(m_pTrayPopup, tr("&Exit"), Id::Exit);

    m_mainMenu = new QMenuBar(this);
    QMenu* file = m_mainMenu->addMenu(tr("&File"));
    AddItem(file, tr("&Exit\tAlt-F4"), Id::Exit);
    QMenu* mail = m_mainMenu->addMenu(tr("&Mail"));
    AddItem(mail, tr("Check For &New Mail"), Id::CheckMail);
    AddItem(mail, tr("Run &Mail Client"), Id::RunMailClient);
    QMenu* view = m_mainMenu->addMenu(tr("&View"));
    AddItem(view, tr("&Options..."), Id::Options);
    // The second argument tells translators this text from the Help button's, so the two can
    // differ in wording or access key.
    QMenu* help = m_mainMenu->addMenu(tr("&Help", "menu"));
    AddItem(help, tr("&About..."), Id::About);
    layout()->setMenuBar(m_mainMenu);
    ConnectCommands();
}

// Searches depth first and returns the first match, or null. An item that opens a submenu is
// searched but is never the result itself. Separators are passed over because an action without
// data reads as 0 and would match a command numbered 0.
QAction* CNotifierDlg::FindMenuItem(const QWidget* menu, int commandId) {
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            if (QAction* found = FindMenuItem(action->menu(), commandId))
                return found;
        } else if (action->data().toInt() == commandId && !action->isSeparator()) {
            return action;
        }
    }
    return nullptr;
}

void CNotifierDlg::ChooseTrayIcons() {
    // Only slot 0's icon files count; without configurations slot 0 is empty.
    m_hNoMailIcon = LoadIconFile(Config(0).NoMailIconFilename, m_hIcon);
    m_hNewMailIcon =
        LoadIconFile(Config(0).NewMailIconFilename, LoadBuiltInIcon(BuiltInIcon::Envelope));
}

// Comes each time the window is shown, also when it returns from the tray, so the flag limits
// set-up and centring to the first time. It is set before OnInitDialog because ShowLoadedSettings
// updates the tray icon only when it is set.
void CNotifierDlg::showEvent(QShowEvent* event) {
    if (!m_bInitialized) {
        m_bInitialized = true;
        OnInitDialog();
        if (const QScreen* screen = this->screen()) {
            // The size must be final before the position is worked out from it. With 1920 by 1040
            // free pixels from 0,0 and a window of 400 by 300, the centres are 959,519 and
            // 199,149, so the window goes to 760,370.
            adjustSize();
            move(screen->availableGeometry().center() - rect().center());
        }
    }
    QDialog::showEvent(event);
}

// The menus come first, since the steps below look up items in them, and the tray icon is added
// before the settings are loaded again, now with m_bInitialized set.
void CNotifierDlg::OnInitDialog() {
    BuildMenus();
    ShowCounterTexts();
    m_strTipLine = Strings::Load(Ids::ProgramName) + StateNote();
    m_tray.Add(m_hNoMailIcon, m_strTipLine);
    ShowTip(m_hNoMailIcon);
    if (IsDemo())
        setWindowTitle(windowTitle() + StateNote());
    // Stays disabled until UpdateRunMailClientAvailability finds a mail client set.
    if (QAction* item = FindMenuItem(m_mainMenu, Id::RunMailClient))
        item->setEnabled(false);
    m_btnCheckMail->setEnabled(true);
    LoadConfigurations();
    // The first questions are asked once the window is on screen and in its place: a box
    // asked earlier opens beside it, and a window manager stacks the window over it.
    QTimer::singleShot(0, this, &CNotifierDlg::AskFirstQuestions);

    // No list and an empty list differ here: with an empty one the run goes on and polling starts.
    if (!m_store.EnumConfigurations())
        return; // no Configurations key: neither polling nor flashing in this run
    FillConfigCombo();
    const QString& defaultName = m_table.AppSettings().DefaultConfiguration;
    // -1 stands for no default name as well as for one not found, and both choose entry 0. In an
    // empty box Qt keeps the index at -1, which ShowSelectedStatus allows for.
    const int defaultEntry = defaultName.isEmpty() ? -1 : m_cbConfig->FindStringPrefix(defaultName);
    m_cbConfig->setCurrentIndex(defaultEntry >= 0 ? defaultEntry : 0);
    SetTimer(TimerId::Poll, 100);
    // Once the window is up, the connections and logins of the first poll begin without a
    // word; the poll takes what they found when its time comes.
    m_table.StartOpening();
}

// At most one of the two offers is made, but a report of damaged settings can follow either. In a
// demo run m_store is the demo's store, not the user's.
void CNotifierDlg::AskFirstQuestions() {
    if (IsDemo()) {
        m_tasks.Start(OfferOwnMailbox(
            tr("Kerbo is showing its demo: a private mail server on this computer "
               "that receives a message every 30 seconds.\n\nAdd your own mailbox "
               "now? You can also do it later with Options in the View or tray menu.")));
    } else if (m_bOfferFirstMailbox) {
        m_tasks.Start(
            OfferOwnMailbox(tr("Kerbo watches no mailbox yet.\n\nAdd your own mailbox now? You "
                               "can also do it later with Options in the View or tray menu.")));
    }
    if (m_store.IsDamaged() || !m_store.DamagedConfigurations().isEmpty())
        ReportDamagedSettings();
}

void CNotifierDlg::ReportDamagedSettings() {
    if (m_store.IsDamaged()) {
        m_tasks.Start(ShowMessageBox(this,
                                     tr("The settings file %1 could not be read. Kerbo "
                                        "runs without configurations and leaves the "
                                        "file as it is.")
                                         .arg(m_store.FileName()),
                                     QMessageBox::Warning));
        // With the whole file unreadable there are no single configurations to list.
        return;
    }
    // Keeps one long line from stretching the box: a text of 200 characters is shown as its first
    // 80 and three dots, while one of exactly 80 is shown whole.
    constexpr qsizetype shownLength = 80;
    QStringList lines;
    for (const CSettingsStore::DamagedConfiguration& damaged : m_store.DamagedConfigurations()) {
        const QString text = damaged.text.size() > shownLength
                                 ? damaged.text.left(shownLength) + QStringLiteral("...")
                                 : damaged.text;
        lines << tr("\"%1\", line %2: %3").arg(damaged.name).arg(damaged.line).arg(text);
    }
    // Giving arg both values at once fills the places in a single pass, so a %2 within the file
    // name is left as it is.
    m_tasks.Start(
        ShowMessageBox(this,
                       tr("The settings file %1 has a damaged line in these configurations:\n%2\n"
                          "Kerbo watches the others, and leaves these in the file as they are "
                          "until you save them in Options.")
                           .arg(m_store.FileName(), lines.join(QLatin1Char('\n'))),
                       QMessageBox::Warning));
}

// The names are fetched before the box is cleared, so without a list the old entries stay.
// Clearing also drops the choice, which the caller has to set again.
void CNotifierDlg::FillConfigCombo() {
    const std::optional<QStringList> names = m_store.EnumConfigurations();
    if (!names)
        return;
    m_cbConfig->clear();
    for (const QString& name : *names)
        m_cbConfig->AddSorted(name);
}

void CNotifierDlg::RefillConfigCombo() {
    if (!m_store.EnumConfigurations())
        return;
    // The list is read afresh; the configuration shown stays chosen while it exists.
    const QString selected = m_cbConfig->SelectedText();
    FillConfigCombo();
    // A name that is gone gives -1, which leaves nothing chosen rather than some other
    // configuration.
    if (!selected.isEmpty())
        m_cbConfig->setCurrentIndex(m_cbConfig->findText(selected, Qt::MatchFixedString));
}

void CNotifierDlg::OnConfigEntered() {
    // Enter chooses the configuration typed, when there is one of that name.
    const int entry = m_cbConfig->findText(m_cbConfig->currentText(), Qt::MatchFixedString);
    // The whole name must match, but not its case: "work" finds "Work", and "Wor" finds nothing. A
    // miss leaves the choice and the counters as they were.
    if (entry < 0)
        return;
    m_cbConfig->setCurrentIndex(entry);
    // Needed because setting the index from code does not send closeUp's update.
    ShowSelectedStatus();
}

// With nothing chosen the counters keep their last texts; with a configuration that has no checked
// slot they are emptied. Slot 0 is a valid slot, so only negative numbers mean none.
void CNotifierDlg::ShowSelectedStatus() {
    if (m_cbConfig->currentIndex() < 0)
        return;
    const int slot = m_table.CheckedSlotNamed(m_cbConfig->SelectedText());
    if (slot < 0) {
        // Not checked yet: no counts to show, and none of another configuration's.
        SetDeletedText({});
        SetTotalText({});
        SetUnreadText({});
        return;
    }
    const CMailboxStatus& status = Status(slot);
    // Groups digits as the user's locale does: 12345 reads 12,345 in American English and 12.345
    // in German.
    const QLocale locale;
    SetDeletedText(locale.toString(status.GetDeleted()));
    SetTotalText(locale.toString(status.GetTotal()));
    SetUnreadText(locale.toString(status.GetUnread()));
}

// Like its two siblings, stores the text first and then redraws from the members, so the fields
// and the members stay the same.
void CNotifierDlg::SetTotalText(const QString& text) {
    m_strTotal = text;
    ShowCounterTexts();
}

void CNotifierDlg::SetUnreadText(const QString& text) {
    m_strUnread = text;
    ShowCounterTexts();
}

void CNotifierDlg::SetDeletedText(const QString& text) {
    m_strDeleted = text;
    ShowCounterTexts();
}

// Reads the fields themselves, so the result is what the window shows. The order is fixed: unread,
// total, deleted.
QStringList CNotifierDlg::ShownCounters() const {
    return {m_lblUnread->text(), m_lblTotal->text(), m_lblDeleted->text()};
}

// A name given at the start wins over the box, even after another entry is chosen there, as long
// as m_strConfigName is not changed.
QString CNotifierDlg::TitleConfigName() const {
    return m_strConfigName.isEmpty() ? m_cbConfig->SelectedText() : m_strConfigName;
}

void CNotifierDlg::ShowCounterTexts() {
    m_lblTotal->setText(m_strTotal);
    m_lblUnread->setText(m_strUnread);
    m_lblDeleted->setText(m_strDeleted);
}

// The table owns the poll timer and this window the flash timer; any other id is ignored. Starting
// a flash timer that already runs begins its wait anew with the new interval.
void CNotifierDlg::SetTimer(int id, int milliseconds) {
    if (id == TimerId::Poll)
        m_table.SetPollTimer(milliseconds);
    else if (id == TimerId::Flash)
        m_flashTimer.start(milliseconds);
}

void CNotifierDlg::KillTimer(int id) {
    if (id == TimerId::Poll)
        m_table.StopPollTimer();
    else if (id == TimerId::Flash)
        m_flashTimer.stop();
}

int CNotifierDlg::TimerInterval(int id) const {
    if (id == TimerId::Poll)
        return m_table.PollTimerInterval();
    // A stopped QTimer still reports its last interval, so it is asked whether it runs first; -1
    // means an idle flash timer or an unknown id.
    if (id == TimerId::Flash && m_flashTimer.isActive())
        return m_flashTimer.interval();
    return -1;
}
