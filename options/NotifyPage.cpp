/*
 * Shows and edits the notification options, some belonging to one configuration and others to the
 * whole program. Values pass from the two records into the page's members and back through one
 * table, PageValueList, while DoDataExchange ties the same members to the widgets. A further
 * option therefore needs a member, a table entry and an exchange line, and a connection to
 * OnChangeOption if editing it is to mark the page as modified. The constructor builds the widgets
 * and has MakeQuietHours add the quiet hours group, which must exist before its signals are
 * connected.
 */
#include "options/NotifyPage.h"

#include "imap/ProtocolLog.h"
#include "options/PageValues.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
// The days, Monday first, as the check boxes of the quiet hours name them.
const char* const DayNames[][2] = {
    QT_TRANSLATE_NOOP3("CMyPropertyPage2", "Mon", "Monday"),
    QT_TRANSLATE_NOOP3("CMyPropertyPage2", "Tue", "Tuesday"),
    QT_TRANSLATE_NOOP3("CMyPropertyPage2", "Wed", "Wednesday"),
    QT_TRANSLATE_NOOP3("CMyPropertyPage2", "Thu", "Thursday"),
    QT_TRANSLATE_NOOP3("CMyPropertyPage2", "Fri", "Friday"),
    QT_TRANSLATE_NOOP3("CMyPropertyPage2", "Sat", "Saturday"),
    QT_TRANSLATE_NOOP3("CMyPropertyPage2", "Sun", "Sunday"),
};

// A free function has no tr of its own, so it names the page's class as the translation context.
// The texts are looked up at each call, not at program start, when no translator would be
// installed yet.
QStringList IconFilters() {
    return {QCoreApplication::translate("CMyPropertyPage2", "Icon Files (*.ico)"),
            QCoreApplication::translate("CMyPropertyPage2", "All Files (*)")};
}

using Page = CMyPropertyPage2;
// Fill and Collect both use this table, so a member without an entry is neither loaded nor stored.
// Entries that point into CMailConfig belong to one configuration; those that point into
// CAppSettings are shared by all of them.
const CPageValue<Page> PageValueList[] = {
    Shows(&Page::m_bBeep, &CMailConfig::Beep),
    Shows(&Page::m_bFlashWindow, &CMailConfig::FlashWindow),
    Shows(&Page::m_bPlaySound, &CMailConfig::PlaySound),
    Shows(&Page::m_strSoundFilename, &CMailConfig::SoundFilename),
    Shows(&Page::m_bRunMailClient, &CMailConfig::RunMailClient),
    Shows(&Page::m_bDisplayMBox, &CMailConfig::DisplayMBox),
    Shows(&Page::m_bDesktopNotification, &CMailConfig::DesktopNotification),
    Shows(&Page::m_strNewMailIconFilename, &CMailConfig::NewMailIconFilename),
    Shows(&Page::m_strNoMailIconFilename, &CMailConfig::NoMailIconFilename),
    Shows(&Page::m_nQueryTime, &CAppSettings::QueryTime),
    Shows(&Page::m_bMailClientForeground, &CAppSettings::MailClientForeground),
    Shows(&Page::m_bUnreadCountOnIcon, &CAppSettings::UnreadCountOnIcon),
    Shows(&Page::m_bQuietHours, &CAppSettings::QuietHours),
    Shows(&Page::m_strQuietFrom, &CAppSettings::QuietFrom),
    Shows(&Page::m_strQuietTo, &CAppSettings::QuietTo),
    Shows(&Page::m_nQuietDays, &CAppSettings::QuietDays),
    Shows(&Page::m_bAutostart, &CAppSettings::Autostart),
    Shows(&Page::m_bShowMailHeaders, &CAppSettings::ShowMailHeaders),
    Shows(&Page::m_bProtocolLog, &CAppSettings::ProtocolLog),
};
} // namespace

CMyPropertyPage2::CMyPropertyPage2() : CPropertyPage(tr("Notification Options")) {
    // Created in tab order; the labels and the group box take no focus.
    auto* every = new QLabel(tr("Check for new mail every"), this);
    m_editQueryTime = Named("queryTime", new QLineEdit(this));
    m_editQueryTime->setMaximumWidth(60);
    auto* minutes = new QLabel(tr("Minute(s). (Same for all Configurations)"), this);
    auto* group = new QGroupBox(tr("Notification Options"), this);
    m_chkBeep = Named("beep", new QCheckBox(tr("Beep"), group));
    m_chkFlashWindow = Named("flashWindow", new QCheckBox(tr("Flash Window"), group));
    m_chkPlaySound = Named("playSound", new QCheckBox(tr("Play sound:"), group));
    m_editSoundFilename = Named("soundFile", new QLineEdit(group));
    m_chkRunMailClient = Named("runMailClient", new QCheckBox(tr("Run Mail Client"), group));
    m_chkMailClientForeground =
        Named("mailClientForeground",
              new QCheckBox(tr("Bring Mail Client to Foreground if Running"), group));
    m_chkDisplayMBox = Named("displayMBox", new QCheckBox(tr("Display Message Box"), group));
    m_chkDesktopNotification =
        Named("desktopNotification", new QCheckBox(tr("Desktop notification"), group));
    // The second argument of tr tells the three equal Browse texts apart, so a translation can
    // give each button its own wording and access key.
    m_btnBrowseSound = Named("browseSound", new QPushButton(tr("&Browse...", "sound file"), group));
    m_chkShowMailHeaders =
        Named("showMailHeaders", new QCheckBox(tr("Show sender and subject"), group));
    m_editNewMailIcon = Named("newMailIcon", new QLineEdit(this));
    auto* newMailLabel = new QLabel(tr("New Mail Icon:"), this);
    auto* noMailLabel = new QLabel(tr("No Mail Icon:"), this);
    m_editNoMailIcon = Named("noMailIcon", new QLineEdit(this));
    m_btnBrowseNewMailIcon =
        Named("browseNewMailIcon", new QPushButton(tr("&Browse...", "new mail icon"), this));
    m_btnBrowseNoMailIcon =
        Named("browseNoMailIcon", new QPushButton(tr("&Browse...", "no mail icon"), this));
    m_chkUnreadCountOnIcon = Named(
        "unreadCountOnIcon", new QCheckBox(tr("Show the unread count on the tray icon"), this));
    // Called at this point because Qt's default tab order follows creation: the quiet hours come
    // after the unread count box and before the login box. The layout has no parent until it is
    // added to the page below.
    QLayout* quietHours = MakeQuietHours();
    m_chkAutostart = Named("startAtLogin", new QCheckBox(tr("Start Kerbo when I log in"), this));
    m_chkProtocolLog = Named("protocolLog", new QCheckBox(tr("Write a protocol log"), this));
    m_chkProtocolLog->setToolTip(
        tr("What Kerbo and the mail servers say to each other goes to "
           "%1 for a bug report, with passwords and tokens masked")
            .arg(QDir::toNativeSeparators(ProtocolLog::DefaultFileName())));
    // The edit stands between two labels but can be named by one. The first becomes its buddy, and
    // the unit after it reaches screen readers as the description.
    every->setBuddy(m_editQueryTime);
    m_editQueryTime->setAccessibleDescription(minutes->text());
    // The check box beside it is its only label on screen.
    m_editSoundFilename->setAccessibleName(tr("Sound file"));
    newMailLabel->setBuddy(m_editNewMailIcon);
    noMailLabel->setBuddy(m_editNoMailIcon);

    auto* interval = new QHBoxLayout;
    interval->addWidget(every);
    interval->addWidget(m_editQueryTime);
    interval->addWidget(minutes);
    interval->addStretch();

    // Three columns serve the sound row: check box, file name, button. The other rows span all
    // three, and the middle column takes the spare width so that the file name edit grows with the
    // page.
    auto* options = new QGridLayout(group);
    options->addWidget(m_chkBeep, 0, 0, 1, 3);
    options->addWidget(m_chkFlashWindow, 1, 0, 1, 3);
    options->addWidget(m_chkPlaySound, 2, 0);
    options->addWidget(m_editSoundFilename, 2, 1);
    options->addWidget(m_btnBrowseSound, 2, 2);
    options->addWidget(m_chkRunMailClient, 3, 0, 1, 3);
    options->addWidget(m_chkMailClientForeground, 4, 0, 1, 3);
    options->addWidget(m_chkDisplayMBox, 5, 0, 1, 3);
    options->addWidget(m_chkDesktopNotification, 6, 0, 1, 3);
    options->addWidget(m_chkShowMailHeaders, 7, 0, 1, 3);
    options->setColumnStretch(1, 1);

    auto* icons = new QGridLayout;
    icons->addWidget(newMailLabel, 0, 0);
    icons->addWidget(m_editNewMailIcon, 0, 1);
    icons->addWidget(m_btnBrowseNewMailIcon, 0, 2);
    icons->addWidget(noMailLabel, 1, 0);
    icons->addWidget(m_editNoMailIcon, 1, 1);
    icons->addWidget(m_btnBrowseNoMailIcon, 1, 2);
    icons->setColumnStretch(1, 1);

    auto* page = new QVBoxLayout(this);
    page->addLayout(interval);
    page->addWidget(group);
    page->addLayout(icons);
    page->addWidget(m_chkUnreadCountOnIcon);
    page->addLayout(quietHours);
    page->addWidget(m_chkAutostart);
    page->addWidget(m_chkProtocolLog);
    page->addStretch();

    // The clicked signal comes from the user's action and not from setChecked, so showing loaded
    // values does not mark the page as modified. The text edits below use textEdited for the same
    // reason.
    for (QCheckBox* box :
         {m_chkBeep, m_chkFlashWindow, m_chkPlaySound, m_chkRunMailClient, m_chkDisplayMBox,
          m_chkDesktopNotification, m_chkShowMailHeaders, m_chkMailClientForeground,
          m_chkUnreadCountOnIcon, m_chkAutostart, m_chkProtocolLog})
        connect(box, &QCheckBox::clicked, this, &CMyPropertyPage2::OnChangeOption);
    // The icon file edits have no change handler: typing there does not mark the page.
    for (QLineEdit* edit : {m_editQueryTime, m_editSoundFilename})
        connect(edit, &QLineEdit::textEdited, this, &CMyPropertyPage2::OnChangeOption);
    // Needs the list that MakeQuietHours has filled; connected earlier, the loop would run over
    // nothing.
    for (QAbstractButton* box : std::as_const(m_quietDays))
        connect(box, &QAbstractButton::clicked, this, &CMyPropertyPage2::OnChangeOption);
    connect(m_chkQuietHours, &QCheckBox::clicked, this, &CMyPropertyPage2::OnChangeOption);
    // Only the user's edits: the exchange shows a time without a word.
    for (QTimeEdit* edit : {m_editQuietFrom, m_editQuietTo})
        connect(edit, &QTimeEdit::timeChanged, this, &CMyPropertyPage2::OnChangeOption);
    // Here toggled is right, as it also fires when the program sets the box: the times and days
    // then follow a loaded value as well as a click.
    connect(m_chkQuietHours, &QCheckBox::toggled, this, &CMyPropertyPage2::EnableQuietHours);
    // A new check box is unticked and sends no toggled until it changes, so without this call the
    // times and days would start out enabled beside an unticked box.
    EnableQuietHours();
    connect(m_btnBrowseSound, &QPushButton::clicked, this, &CMyPropertyPage2::OnBrowseSound);
    connect(m_btnBrowseNewMailIcon, &QPushButton::clicked, this,
            &CMyPropertyPage2::OnBrowseNewMailIcon);
    connect(m_btnBrowseNoMailIcon, &QPushButton::clicked, this,
            &CMyPropertyPage2::OnBrowseNoMailIcon);
}

// Pairs the widgets with the members that PageValueList refers to. Collect is const and works from
// the members, so the user's edits must have come in through an exchange before it runs. The text
// given with the check interval names that field in words, as its edit holds nothing but a number.
void CMyPropertyPage2::DoDataExchange(CDataExchange& dx) {
    dx.Check(m_chkBeep, m_bBeep);
    dx.Integer(m_editQueryTime, m_nQueryTime, tr("The check interval"));
    dx.Check(m_chkFlashWindow, m_bFlashWindow);
    dx.Check(m_chkPlaySound, m_bPlaySound);
    dx.Text(m_editSoundFilename, m_strSoundFilename);
    dx.Check(m_chkRunMailClient, m_bRunMailClient);
    dx.Check(m_chkDisplayMBox, m_bDisplayMBox);
    dx.Check(m_chkDesktopNotification, m_bDesktopNotification);
    dx.Check(m_chkMailClientForeground, m_bMailClientForeground);
    dx.Check(m_chkShowMailHeaders, m_bShowMailHeaders);
    dx.Text(m_editNewMailIcon, m_strNewMailIconFilename);
    dx.Text(m_editNoMailIcon, m_strNoMailIconFilename);
    dx.Check(m_chkUnreadCountOnIcon, m_bUnreadCountOnIcon);
    dx.Check(m_chkQuietHours, m_bQuietHours);
    dx.Time(m_editQuietFrom, m_strQuietFrom);
    dx.Time(m_editQuietTo, m_strQuietTo);
    // The exchange gets just the list and one number, so the boxes must stay in the order in which
    // MakeQuietHours appends them, Monday to Sunday. Another order would assign stored days to the
    // wrong boxes.
    dx.Bits(m_quietDays, m_nQuietDays);
    dx.Check(m_chkAutostart, m_bAutostart);
    dx.Check(m_chkProtocolLog, m_bProtocolLog);
}

// The signals connected here carry a bool, a text or a time. The slot takes no argument, so Qt
// drops theirs and one slot serves them all.
void CMyPropertyPage2::OnChangeOption() {
    SetModified(true);
}

// Creates the widgets as children of the page but returns a layout without a parent, which the
// caller must add to its own. To be called once: another call would append seven more boxes to
// m_quietDays.
QLayout* CMyPropertyPage2::MakeQuietHours() {
    m_chkQuietHours = Named("quietHours", new QCheckBox(tr("Quiet hours from"), this));
    m_editQuietFrom = Named("quietFrom", new QTimeEdit(this));
    auto* to = new QLabel(tr("to", "quiet hours"), this);
    m_editQuietTo = Named("quietTo", new QTimeEdit(this));
    // Hours and minutes, as the locale writes them; some write seconds even in short.
    const QString format =
        QLocale().timeFormat(QLocale::ShortFormat).remove(QRegularExpression("[:.]ss"));
    for (QTimeEdit* edit : {m_editQuietFrom, m_editQuietTo})
        edit->setDisplayFormat(format);
    // The check box beside it is its only label on screen.
    m_editQuietFrom->setAccessibleName(tr("Quiet hours begin"));
    to->setBuddy(m_editQuietTo);
    auto* hours = new QHBoxLayout;
    hours->addWidget(m_chkQuietHours);
    hours->addWidget(m_editQuietFrom);
    hours->addWidget(to);
    hours->addWidget(m_editQuietTo);
    hours->addStretch();

    // On the days a quiet period begins: one that runs past midnight ends the next morning.
    auto* days = new QHBoxLayout;
    // Indents the days by the width of a check box indicator and its gap, so that they begin below
    // the text of the quiet hours box and not below its indicator.
    days->addSpacing(style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                     style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing));
    // Days count from 1 in the object names and from 0 in the array: day 1 takes DayNames[0] and
    // becomes quietDay1, Monday, and day 7 takes DayNames[6] and becomes quietDay7, Sunday.
    for (int day = 1; day <= 7; ++day) {
        // The pair holds the short text and the full day name that tells translators which day is
        // meant. Both go to tr, and must match the marked strings for a translation to be found.
        const auto& name = DayNames[day - 1];
        auto* box = Named(qPrintable(QStringLiteral("quietDay%1").arg(day)),
                          new QCheckBox(tr(name[0], name[1]), this));
        m_quietDays << box;
        days->addWidget(box);
    }
    days->addStretch();

    auto* quiet = new QVBoxLayout;
    quiet->addLayout(hours);
    quiet->addLayout(days);
    return quiet;
}

// Reads the box itself instead of taking the signal's argument, so the constructor can call it
// too. Disabling keeps the contents: the times and days chosen are still there when quiet hours
// are switched on again.
void CMyPropertyPage2::EnableQuietHours() {
    const bool on = m_chkQuietHours->isChecked();
    m_editQuietFrom->setEnabled(on);
    m_editQuietTo->setEnabled(on);
    for (QAbstractButton* box : std::as_const(m_quietDays))
        box->setEnabled(on);
}

// Passes the member m_strSoundFilename, not the edit; DoDataExchange is what ties the two
// together. The icon handlers below do the same with their own members.
void CMyPropertyPage2::OnBrowseSound() {
    BrowseInto(m_strSoundFilename, tr("New Mail Notification Sound"),
               {tr("Sound Files (*.wav *.mid)"), tr("All Files (*)")}, true);
}

void CMyPropertyPage2::OnBrowseNewMailIcon() {
    BrowseInto(m_strNewMailIconFilename, tr("New Mail Icon File"), IconFilters(), false);
}

void CMyPropertyPage2::OnBrowseNoMailIcon() {
    BrowseInto(m_strNoMailIconFilename, tr("No Mail Icon File"), IconFilters(), false);
}

void CMyPropertyPage2::Fill(const CMailConfig& config, const CAppSettings& settings) {
    FillValues<Page>(*this, PageValueList, config, settings);
}

// Writes into records supplied by the caller and names just the fields in the table, so values
// that belong to other pages are not this page's concern.
void CMyPropertyPage2::Collect(CMailConfig& config, CAppSettings& settings) const {
    CollectValues<Page>(*this, PageValueList, config, settings);
}
