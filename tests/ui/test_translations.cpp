// The windows in German and French, Qt's own texts too; English exactly as written under C and
// en_US; and no text on any window that escapes translation.

#include "Scenes.h"
#include "imap/SocketErrors.h"
#include "notify/Notifications.h"
#include "oauth/OAuthClient.h"
#include "oauth/TokenCommand.h"
#include "res/Translations.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTranslator>

namespace {
// Opens the program's windows under German, French and English locales and compares titles,
// captions, counts and messages with the exact texts expected. The helpers flatten a window's
// tabs, buttons or menu items into one string with bars between them, so that a whole row of
// captions is compared at once. A test installs its translations first and opens its scene
// afterwards, and cleanup returns to the C locale. The last test works without expected texts:
// MarkingTranslator brackets what passes through translation, ReadableTexts collects what the
// window shows, and Marked finds what lacks the brackets.
QString TabTexts(QWidget* sheet) {
    QStringList texts;
    QTabBar* bar = sheet->findChild<QTabWidget*>()->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        texts << bar->tabText(i);
    return texts.join('|');
}

// Sorted, so the result does not depend on the order in which the box lists its buttons. Expected
// strings must be in sorted order too, which is why the French question reads "&Non|&Oui". The
// window must contain a button box.
QString ButtonTexts(QWidget* window) {
    QStringList texts;
    for (QAbstractButton* button : window->findChild<QDialogButtonBox*>()->buttons())
        texts << button->text();
    texts.sort();
    return texts.join('|');
}

// A missing label gives a text that names it, so the comparison fails with a readable message
// instead of following a null pointer.
QString LabelText(QWidget* window, const char* name) {
    const auto* label = window->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("(no label %1)").arg(name);
}

// Gives every text it is asked for back between markers, so a text that shows without them
// never went through a translation.
class MarkingTranslator : public QTranslator {
public:
    // Context, disambiguation and number are ignored, so no lookup comes back without markers:
    // "Options" becomes "⟦Options⟧".
    QString translate(const char*, const char* source, const char*, int) const override {
        return QStringLiteral("\u27e6%1\u27e7").arg(QString::fromUtf8(source));
    }
    // No translation file is loaded here, so the base class would call itself empty; false makes
    // Qt treat it as a translator that has texts.
    bool isEmpty() const override { return false; }
};

// The texts of the menu's items (a menu bar's: its menus' titles), separators left out.
QString ItemTexts(const QWidget* menu) {
    QStringList texts;
    // The order of the menu is kept, unlike in ButtonTexts, so a moved item fails the comparison
    // as a wrong text does.
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    return texts.join('|');
}

// An empty text passes, as there is nothing to translate. The markers may stand anywhere in the
// text, so one that is put together around a translated part, such as "5 ⟦KB⟧", passes as well.
bool Marked(const QString& text) {
    return text.isEmpty() || (text.contains(u'\u27e6') && text.contains(u'\u27e7'));
}

// The texts of the window that a user reads, each with where it is shown. Values the user
// typed or chose and the names that never change (the program's, the maker, the contact and
// web addresses, the OAuth providers' names) are left out.
QStringList ReadableTexts(QWidget* window) {
    // Object names, not texts: a widget listed here is skipped whole, its tool tip included.
    static const QStringList names = {"maker", "contact", "web"};
    QStringList texts;
    const auto add = [&](QWidget* widget, const QString& what, const QString& text) {
        // noTextEscapesTranslation cuts this line at the first ": " to get the text back, so
        // neither the object name nor the kind may contain that sequence. The text itself may.
        texts << QStringLiteral("%1 %2: %3").arg(widget->objectName(), what, text);
    };
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    // findChildren leaves out the window itself, whose title and tip have to be read too. Nothing
    // here asks for visibility, so pages behind other tabs are covered.
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        if (names.contains(widget->objectName()))
            continue;
        // The bare program name is the same in every language and would never carry markers.
        if (widget->isWindow() && widget->windowTitle() != "Kerbo")
            add(widget, "title", widget->windowTitle());
        add(widget, "tip", widget->toolTip());
        // A label with a buddy is a caption and is always read. One without is read only if the
        // mouse cannot select its text, since selectable labels hold values.
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy() != nullptr)
            add(widget, "label", label->text());
        else if (label && !(label->textInteractionFlags() & Qt::TextSelectableByMouse))
            add(widget, "text", label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(widget);
            button && !button->text().isEmpty())
            add(widget, "button", button->text());
        if (auto* group = qobject_cast<QGroupBox*>(widget))
            add(widget, "group", group->title());
        // Only the placeholder is read; the content of the field is the user's.
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            add(widget, "placeholder", edit->placeholderText());
        if (qobject_cast<QMenu*>(widget) || qobject_cast<QMenuBar*>(widget)) {
            for (const QAction* action : widget->actions()) {
                if (!action->isSeparator())
                    add(widget, "menu item", action->text());
            }
        }
        if (auto* bar = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < bar->count(); ++i)
                add(widget, "tab", bar->tabText(i));
        }
        // The entries of an editable box are taken for the user's values. In the box named
        // "provider" only the last entry is read, the ones before it being provider names: of four
        // entries, just index 3.
        if (auto* box = qobject_cast<QComboBox*>(widget); box && !box->isEditable()) {
            for (int i = 0; i < box->count(); ++i) {
                if (widget->objectName() != "provider" || i == box->count() - 1)
                    add(widget, "entry", box->itemText(i));
            }
        }
    }
    return texts;
}
} // namespace

class TestTranslations : public QObject {
    Q_OBJECT
private slots:
    // A failed comparison returns from the test at once, so the locale is put back here and not at
    // the end of each test.
    void cleanup() { InstallTranslations(QLocale::c()); }

    // The options sheet, a question with Qt's own buttons and the about box speak the
    // locale's language; the memory figure is grouped as the locale groups digits.
    void otherLanguages_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("tabs");
        // Both button columns list their captions in sorted order, not in the order on screen.
        QTest::addColumn<QString>("sheetButtons");
        QTest::addColumn<QString>("questionButtons");
        QTest::addColumn<QString>("about");
        QTest::addColumn<QString>("memory");
        QTest::newRow("German")
            << "de_DE"
            << "Einstellungen"
            << "Konfiguration|Serverinformationen|Benachrichtigungen|E-Mail-Programm"
            << "Abbrechen|Anwenden|OK"
            << "&Ja|&Nein"
            << "Über Kerbo"
            << "67.108.864 KB";
        // French groups digits with the narrow no-break space U+202F. It is written as an escape
        // because it looks like an ordinary space in an editor, and an ordinary one would fail the
        // comparison.
        QTest::newRow("French")
            << "fr_FR"
            << "Options"
            << "Configuration|Informations sur le serveur|Notifications|Client de messagerie"
            << "Annuler|Appliquer|OK"
            << "&Non|&Oui"
            << "À propos de Kerbo" << QString("67\u202f108\u202f864 Ko");
    }
    void otherLanguages() {
        QFETCH(QString, locale);
        QFETCH(QString, title);
        QFETCH(QString, tabs);
        QFETCH(QString, sheetButtons);
        QFETCH(QString, questionButtons);
        QFETCH(QString, about);
        QFETCH(QString, memory);
        InstallTranslations(QLocale(locale));
        Scenes::Stage stage;

        QWidget* sheet = stage.Open("options: Configuration");
        QCOMPARE(sheet->windowTitle(), title);
        QCOMPARE(TabTexts(sheet), tabs);
        QCOMPARE(ButtonTexts(sheet), sheetButtons);

        // The cast is not checked at run time: the scene of this name has to be a QMessageBox.
        auto* box = static_cast<QMessageBox*>(stage.Open("message box"));
        QStringList answers;
        for (QAbstractButton* button : box->buttons())
            answers << button->text();
        answers.sort();
        QCOMPARE(answers.join('|'), questionButtons);
        // The question is dismissed before the same stage opens the about box.
        box->reject();

        QWidget* aboutBox = stage.Open("about");
        QCOMPARE(aboutBox->windowTitle(), about);
        QCOMPARE(LabelText(aboutBox, "memory"), memory);
    }

    // The main window after a check that found new mail, its menus and the tray menu speak the
    // locale's language, the counts are written as the locale writes numbers, and the first
    // start's question asks in it.
    void mainWindowInOtherLanguages_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("title");
        // The tip begins with a space in every language, as in englishAsWritten, and the
        // comparison is exact, so the space has to stay in the expected text.
        QTest::addColumn<QString>("tip");
        // The test sorts both sides, so the order of these captions is free. That of the two menu
        // columns is not: it is the order of the items on screen.
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("menus");
        QTest::addColumn<QString>("trayMenu");
        QTest::addColumn<QString>("question");
        QTest::newRow("German")
            << "de_DE"
            << "Kerbo - NEUE E-Mails"
            << " Kerbo - NEUE E-Mails"
            << "A&lle Zähler zurücksetzen|Aktuellen Zähler &zurücksetzen|Auf &neue E-Mails "
               "prüfen|E-&Mail-Programm starten|H&ilfe|&Beenden"
            << "&Datei|&E-Mail|&Ansicht|&Hilfe"
            << "Ö&ffnen|&Einstellungen|&Über|Auf neue E-Mails &prüfen|Zähler &zurücksetzen|&Alle "
               "Zähler zurücksetzen|E-&Mail-Programm starten|Für 1 &Stunde stummschalten|Bis "
               "morgen s&tummschalten|Stummschaltung a&ufheben|&Beenden"
            << "Kerbo überwacht noch kein Postfach.";
        QTest::newRow("French")
            << "fr_FR"
            << "Kerbo - NOUVEAU courrier"
            << " Kerbo - NOUVEAU courrier"
            << "A&ide|Lancer le client de &messagerie|Réinitialiser &tous les "
               "compteurs|Vérifier les &nouveaux messages|&Quitter|&Réinitialiser le compteur "
               "actuel"
            << "&Fichier|&Courrier|Affic&hage|&Aide"
            << "&Ouvrir|O&ptions|À propo&s|&Vérifier les nouveaux messages|&Réinitialiser le "
               "compteur|Réinitialiser &tous les compteurs|Lancer le client de "
               "&messagerie|Sourdine pendant 1 &heure|Sourdine jusqu’à &demain|Rétablir les "
               "&notifications|&Quitter"
            << "Kerbo ne surveille encore aucune boîte aux lettres.";
    }
    void mainWindowInOtherLanguages() {
        QFETCH(QString, locale);
        QFETCH(QString, title);
        QFETCH(QString, tip);
        QFETCH(QString, buttons);
        QFETCH(QString, menus);
        QFETCH(QString, trayMenu);
        QFETCH(QString, question);
        InstallTranslations(QLocale(locale));
        {
            // The inner block ends this stage, and with it the main window, before a second stage
            // opens the first-start question.
            Scenes::Stage stage;
            auto* window = static_cast<CNotifierDlg*>(stage.Open("main window"));
            QCOMPARE(window->windowTitle(), title);
            QCOMPARE(window->Tray().Tip(), tip);
            QStringList captions;
            for (const QPushButton* button : window->findChildren<QPushButton*>())
                captions << button->text();
            QStringList expected = buttons.split('|');
            captions.sort();
            expected.sort();
            QCOMPARE(captions, expected);
            QCOMPARE(ItemTexts(window->MainMenu()), menus);
            QCOMPARE(ItemTexts(window->TrayPopup()), trayMenu);
            // These counts are too small to be grouped; countsAsTheLocaleWritesThem covers the
            // separators.
            QCOMPARE(window->ShownCounters(), (QStringList{"5", "12", "1"}));
        }
        Scenes::Stage stage;
        auto* box = static_cast<QMessageBox*>(stage.Open("first-start question"));
        // Only the first line of the question is compared; what follows the first line break is
        // left open.
        QCOMPARE(box->text().section('\n', 0, 0), question);
    }

    // The new-mail window and the desktop's notification tell of new mail in the locale's
    // language, with the number of new messages in its plural forms.
    void newMailInOtherLanguages_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        // Has to agree with the notice filled in by the test: unread 1234 appears as "1.234" in
        // German, and newCount 2 selects the plural form.
        QTest::addColumn<QString>("notification");
        QTest::newRow("German") << "de_DE"
                                << "Kerbo - Neue E-Mails"
                                << "Neue E-Mails auf\nSERVER: 127.0.0.1\nPOSTFACH: INBOX"
                                << "Server: 127.0.0.1\nPostfach: INBOX\nUngelesen: 1.234\n"
                                   "2 neue Nachrichten\nAnn: Hello\nund 1 weitere";
        QTest::newRow("French")
            << "fr_FR"
            << "Kerbo - Nouveau courrier"
            << "Nouveau courrier sur\nSERVEUR : 127.0.0.1\nBOÎTE AUX LETTRES : INBOX"
            << "Serveur : 127.0.0.1\nBoîte aux lettres : INBOX\nNon lus : 1\u202f234\n"
               "2 nouveaux messages\nAnn: Hello\net 1 autre";
    }
    void newMailInOtherLanguages() {
        QFETCH(QString, locale);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, notification);
        InstallTranslations(QLocale(locale));
        Scenes::Stage stage;
        auto* window = static_cast<CNewMailDlg*>(stage.Open("new-mail window"));
        QCOMPARE(window->windowTitle(), title);
        QCOMPARE(window->ShownMessage(), message);
        // The whole title fits, centred, beside the three buttons of decorations the window
        // draws itself.
        QFont titleFont = window->font();
        titleFont.setBold(true);
        // Three buttons of 24 pixels take 72 at one side. A centred title needs the same room at
        // the other side, so the window must be at least 144 pixels wider than the title in bold.
        QVERIFY(window->width() >= QFontMetrics(titleFont).horizontalAdvance(title) + 2 * 3 * 24);
        QCOMPARE(window->findChild<QPushButton*>()->text(), "&OK");

        NewMailNotice notice;
        notice.config.Server = "127.0.0.1";
        notice.config.MailBoxName = "INBOX";
        notice.unread = 1234;
        notice.newCount = 2;
        // The lines enter the notice as finished text, so the last one is translated here, after
        // the locale was installed. One message and "1 more" add up to the newCount of 2.
        notice.lines = {"Ann: Hello", CNewMailNotifier::tr("and %n more", nullptr, 1)};
        QCOMPARE(NotificationBody(notice, false), notification);
    }

    // Counts are written as the locale groups digits (none under C).
    void countsAsTheLocaleWritesThem_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shown");
        QTest::newRow("C") << "C"
                           << "12345";
        QTest::newRow("en_US") << "en_US"
                               << "12,345";
        QTest::newRow("de_DE") << "de_DE"
                               << "12.345";
        QTest::newRow("fr_FR") << "fr_FR" << QString("12\u202f345");
    }
    void countsAsTheLocaleWritesThem() {
        QFETCH(QString, locale);
        QFETCH(QString, shown);
        InstallTranslations(QLocale(locale));
        KerboFixture kerbo;
        ScriptedImapServer server;
        QByteArray unseen;
        // Lists the numbers 1 to 12345 with single spaces between them and none in front. With
        // every message unseen, the unread and the total counter show the same figure, which is
        // why shown is expected twice.
        for (int n = 1; n <= 12345; ++n)
            unseen += (n > 1 ? " " : "") + QByteArray::number(n);
        Dialogue::Session(server, {12345, "", "", unseen});
        TestConfig work(QStringLiteral("Work"), server.Port());
        work.useIdle = 0;
        kerbo.AddConfig(work);
        CNotifierDlg& window = kerbo.Open();
        // The counters are read only after the poll, since the figures come from the scripted
        // session.
        QVERIFY(kerbo.WaitForPoll());
        QCOMPARE(window.ShownCounters(), (QStringList{shown, shown, "0"}));
    }

    // A refused field tells the user in the sheet's language, naming the field in it.
    void refusalInGerman() {
        InstallTranslations(QLocale("de_DE"));
        Scenes::Stage stage;
        auto* sheet = static_cast<CMyPropertySheet*>(stage.Open("options: Server Information"));
        auto* port = sheet->findChild<QLineEdit*>("port");
        port->setFocus();
        // With the old number selected, the typed "x" replaces it instead of being added to it.
        port->selectAll();
        QTest::keyClicks(port, "x");
        sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply)->click();
        QMessageBox* box = nullptr;
        // Keeps the event loop running until the box is there and visible, as it need not be up
        // when the click returns. The search is repeated in the condition, so box is set when the
        // wait succeeds.
        QTRY_VERIFY((box = sheet->findChild<QMessageBox*>()) != nullptr && box->isVisible());
        QCOMPARE(box->text(), "Der Port muss eine ganze Zahl sein.");
        QCOMPARE(box->button(QMessageBox::Ok)->text(), "OK");
        box->accept();
    }

    // The box of a connection fault tells it in the language of the rest.
    void socketErrorInOtherLanguages_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("unknown");
        QTest::newRow("German") << "de_DE"
                                << "IMAP4-Fehler"
                                << "Verbindung abgelehnt"
                                << "Unbekannter Fehler";
        QTest::newRow("French") << "fr_FR"
                                << "Erreur IMAP4"
                                << "Connexion refusée"
                                << "Erreur inconnue";
    }
    void socketErrorInOtherLanguages() {
        QFETCH(QString, locale);
        QFETCH(QString, title);
        QFETCH(QString, refused);
        QFETCH(QString, unknown);
        InstallTranslations(QLocale(locale));
        // 10061 is the Windows Sockets code for a refused connection (WSAECONNREFUSED). 0 names no
        // fault and gets the general text.
        QCOMPARE(SocketErrorText(10061), refused);
        QCOMPARE(SocketErrorText(0), unknown);
        Scenes::Stage stage;
        QCOMPARE(stage.Open("IMAP error")->windowTitle(), title);
    }

    // What the layers below the windows tell the user (a sign-in that cannot start, a token
    // command that fails) comes in the language of the window that shows it.
    void problemTextsInOtherLanguages_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("signIn");
        QTest::addColumn<QString>("tokenCommand");
        QTest::newRow("German")
            << "de_DE"
            << "Für die Anmeldung mit OAuth 2.0 ist keine Client-ID eingetragen."
            << "Der Token-Befehl ist leer oder hat ein nicht geschlossenes "
               "Anführungszeichen.";
        QTest::newRow("French") << "fr_FR"
                                << "Aucun ID client n’est défini pour la connexion OAuth 2.0."
                                << "La commande de jeton est vide ou contient un guillemet non "
                                   "fermé.";
        QTest::newRow("English") << "en_US"
                                 << "No client id is set for the OAuth 2.0 sign-in."
                                 << "The token command is empty or has a quote left open.";
    }
    void problemTextsInOtherLanguages() {
        QFETCH(QString, locale);
        QFETCH(QString, signIn);
        QFETCH(QString, tokenCommand);
        InstallTranslations(QLocale(locale));
        // Empty settings have no client id, which is the problem the expected text names.
        QCOMPARE(OAuthSettingsProblem({}), signIn);
        // The single quote before open has no partner, so the command line cannot be split and the
        // result carries the error text. waitFor blocks the test until the coroutine has finished.
        const TokenCommandResult result =
            QCoro::waitFor(RunTokenCommand(QStringLiteral("'open"), std::chrono::seconds(5)));
        QCOMPARE(result.error, tokenCommand);
    }

    // Under C and English every text is the one written in the sources.
    void englishAsWritten_data() {
        QTest::addColumn<QString>("locale");
        QTest::newRow("C") << "C";
        QTest::newRow("en_US") << "en_US";
        QTest::newRow("en_GB") << "en_GB";
    }
    void englishAsWritten() {
        QFETCH(QString, locale);
        InstallTranslations(QLocale(locale));
        Scenes::Stage stage;
        QWidget* sheet = stage.Open("options: Configuration");
        QCOMPARE(sheet->windowTitle(), "Options");
        QCOMPARE(TabTexts(sheet),
                 "Configuration|Server Information|Notification Options|E-Mail Client");
        QWidget* about = stage.Open("about");
        QCOMPARE(about->windowTitle(), "About Kerbo");
        // KERBO_VERSION is a string literal that the compiler joins to the text before it, so a
        // new version needs no change here.
        QCOMPARE(LabelText(about, "version"), "Kerbo Version " KERBO_VERSION);
        // C is the only one of the three locales that does not group digits.
        QCOMPARE(LabelText(about, "memory"), locale == "C" ? "67108864 KB" : "67,108,864 KB");

        auto* message = static_cast<CNewMailDlg*>(stage.Open("new-mail window"));
        QCOMPARE(message->windowTitle(), "Kerbo - New Mail");
        // The space before the first line break belongs to the English text; the German and French
        // ones have none there.
        QCOMPARE(message->ShownMessage(), "New Mail on \nSERVER: 127.0.0.1\nMAILBOX: INBOX");
        // The main window is the parent of the new-mail window, so its title, tip and menus are
        // read from the scene already open.
        auto* window = static_cast<CNotifierDlg*>(message->parentWidget());
        QCOMPARE(window->windowTitle(), "Kerbo - NEW Mail");
        QCOMPARE(window->Tray().Tip(), " Kerbo - NEW Mail");
        QCOMPARE(ItemTexts(window->MainMenu()), "&File|&Mail|&View|&Help");
        QCOMPARE(ItemTexts(window->TrayPopup()),
                 "&Open|O&ptions|&About|&Check New Mail|&Reset Counter|Re&set All Counters|Run "
                 "&Mail Client|Mute for 1 &hour|Mute until &tomorrow|&Unmute|&Exit");
    }

    // Every text a window shows went through a translation.
    void noTextEscapesTranslation_data() { Scenes::AddSceneRows(); }
    void noTextEscapesTranslation() {
        QFETCH(QString, scene);
        MarkingTranslator marking;
        // Qt asks the translator installed last first, so this one answers before any other. It
        // has to be in place before the scene is opened, or texts fetched while the window is
        // built would lack markers.
        QCoreApplication::installTranslator(&marking);
        Scenes::Stage stage;
        QStringList unmarked;
        for (const QString& text : ReadableTexts(stage.Open(scene))) {
            // Takes everything after the first ": ", so a text that contains the sequence stays
            // whole: "x text: A: B" gives "A: B".
            if (!Marked(text.section(": ", 1)))
                unmarked << text;
        }
        // Removed before the check, because a failing QVERIFY2 leaves the function at once.
        QCoreApplication::removeTranslator(&marking);
        QVERIFY2(unmarked.isEmpty(), qPrintable(unmarked.join('\n')));
    }
};

QTEST_MAIN(TestTranslations)
#include "test_translations.moc"
