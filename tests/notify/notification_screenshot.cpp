// Renders the user manual's picture of a notification with its actions: Kerbo's notification
// code sends a sample notification to a notification service of its own on the session bus,
// and the picture shows what that service received (summary, body and action buttons) as a
// desktop that shows actions presents it. Run it on a private X server with a session bus:
//
//   dbus-run-session -- xvfb-run -a build/tests/notify/notification_screenshot docs

#include "notify/DesktopNotifications.h"
#include "res/Icons.h"
#include "res/Translations.h"
#include "tests/notify/FakeNotificationService.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>

namespace {

QWidget* Card(const FakeNotificationService::Notification& shown) {
    auto* card = new QFrame;
    card->setFrameShape(QFrame::StyledPanel);
    card->setStyleSheet(QStringLiteral(
        "QFrame { background: #fafafa; border: 1px solid #c8c8c8; border-radius: 8px; }"
        "QLabel { border: none; background: transparent; }"));
    auto* icon = new QLabel;
    icon->setPixmap(LoadBuiltInIcon(BuiltInIcon::Postbox).pixmap(48));
    icon->setAlignment(Qt::AlignTop);
    auto* app = new QLabel(shown.appName);
    app->setStyleSheet(QStringLiteral("color: #606060;"));
    auto* summary = new QLabel(QStringLiteral("<b>%1</b>").arg(shown.summary.toHtmlEscaped()));
    auto* body = new QLabel(shown.body);
    body->setTextFormat(Qt::PlainText);
    auto* buttons = new QHBoxLayout;
    // The default action is a click on the notification, no button of its own.
    for (qsizetype i = 0; i + 1 < shown.actions.size(); i += 2) {
        if (shown.actions[i] != CNotifications::DefaultAction)
            buttons->addWidget(new QPushButton(shown.actions[i + 1]));
    }
    buttons->addStretch();
    auto* text = new QVBoxLayout;
    text->addWidget(app);
    text->addWidget(summary);
    text->addWidget(body);
    text->addLayout(buttons);
    auto* layout = new QHBoxLayout(card);
    layout->addWidget(icon);
    layout->addLayout(text, 1);
    layout->setContentsMargins(14, 12, 14, 12);
    card->setMinimumWidth(380);
    return card;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    InstallTranslations();
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    FakeNotificationService service;
    if (!service.IsRegistered())
        qFatal("no session bus to offer the notification service on");

    CMailConfig config;
    config.Section = QStringLiteral("Configurations\\Home");
    config.Server = QStringLiteral("imap.home.example");
    config.MailBoxName = QStringLiteral("INBOX");
    CDesktopNotifications notifications;
    notifications.Notify({.config = config,
                          .unread = 5,
                          .newCount = 2,
                          .lines = {QStringLiteral("Ann Example: Lunch on Friday?"),
                                    QStringLiteral("Build bot: nightly build passed")},
                          .offerMailClient = true,
                          .offerMarkAsRead = true,
                          .offerMute = true});
    if (!QTest::qWaitFor([&] { return !service.received.isEmpty(); }, 10000))
        qFatal("the notification did not arrive");

    QWidget* card = Card(service.received.first());
    card->show();
    QApplication::processEvents();
    const QString file = out.filePath(QStringLiteral("notification.png"));
    card->grab().save(file);
    std::printf("%s\n", qPrintable(file));
    delete card;
    return 0;
}
