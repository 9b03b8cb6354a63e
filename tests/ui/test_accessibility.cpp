// The windows as a screen reader meets them: every control has a name of its own (its label,
// never its value or the title of the group around it), and the mnemonics of a window differ,
// in every language.

#include "Scenes.h"
#include "platform/Accessibility.h"
#include "res/Translations.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>

namespace {
// Opens the program's windows as scenes and checks what Qt's accessibility layer tells of them:
// the names of controls, the main window's Tab order and the mnemonics. CheckNames walks the tree
// of accessible interfaces, MnemonicClashes the tree of widgets; both gather their finds in a
// list, so that one failed check shows them together. AddLanguageRows crosses three locales with
// the scenes for two of the tests. A test that needs a locale installs it before it opens a scene,
// and cleanup puts the C locale back. Roles outside this list are not judged, but their children
// still are.
const QList<QAccessible::Role> Controls = {QAccessible::PushButton,     QAccessible::CheckBox,
                                           QAccessible::RadioButton,    QAccessible::ComboBox,
                                           QAccessible::EditableText,   QAccessible::SpinBox,
                                           QAccessible::PageTab,        QAccessible::Slider,
                                           QAccessible::ButtonDropDown, QAccessible::MenuItem};

// Starts at the parent, so a group box is not counted as standing in itself, and climbs to the top
// of the ownership chain, since group boxes can be nested. A null object gives an empty list.
QStringList GroupTitlesAround(QObject* object) {
    QStringList titles;
    for (QObject* o = object ? object->parent() : nullptr; o; o = o->parent()) {
        if (auto* group = qobject_cast<QGroupBox*>(o))
            titles << group->title();
    }
    return titles;
}

// What is wrong with the names of the visible controls under the interface, one line each.
void CheckNames(QAccessibleInterface* iface, QStringList& faults) {
    // An invisible interface ends its whole branch: the controls below it are not judged until
    // something shows them.
    if (!iface || iface->state().invisible)
        return;
    if (Controls.contains(iface->role())) {
        const QString name = iface->text(QAccessible::Name).trimmed();
        const QString value = iface->text(QAccessible::Value).trimmed();
        const QString control = QStringLiteral("%1 \"%2\" (%3)")
                                    .arg(iface->object() ? iface->object()->objectName() : "?")
                                    .arg(name)
                                    .arg(int(iface->role()));
        // Emptiness is tested first, because a control with neither name nor value has two equal
        // texts and would otherwise be reported as named by its value.
        if (name.isEmpty())
            faults << control + " has no name";
        else if (name == value)
            faults << control + " is named by its value";
        else if (GroupTitlesAround(iface->object()).contains(name))
            faults << control + " is named after its group";
    }
    for (int i = 0; i < iface->childCount(); ++i)
        CheckNames(iface->child(i), faults);
}

// Returns the lower-cased character after the first single ampersand, or a null QChar. A doubled
// ampersand is a literal one and both halves are skipped: in "Save && &Quit" the pair at 5 and 6
// is passed over and the one at 8 gives 'q'. The bound leaves out the last character, so a
// trailing ampersand gives no key.
QChar Mnemonic(const QString& text) {
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'&') {
            if (text[i + 1] != u'&')
                return text[i + 1].toLower();
            ++i;
        }
    }
    return {};
}

// Mnemonics shown more than once on the window, with the texts that carry them.
QStringList MnemonicClashes(QWidget* window) {
    QMultiMap<QChar, QString> carriers;
    const auto add = [&](const QString& text) {
        if (const QChar key = Mnemonic(text); !key.isNull())
            carriers.insert(key, text);
    };
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Asks whether the widget would show if the window did, which leaves out the pages behind
        // the current tab. Two such pages may therefore use the same key.
        if (!widget->isVisibleTo(window))
            continue;
        // A label counts only with a buddy, since without one Qt gives its ampersand no key. Of a
        // menu bar only the titles count: the items' keys work only while their menu is open.
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            add(button->text());
        else if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy())
            add(label->text());
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            add(group->title());
        else if (auto* bar = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < bar->count(); ++i)
                add(bar->tabText(i));
        } else if (qobject_cast<QMenuBar*>(widget)) {
            for (const QAction* menu : widget->actions())
                add(menu->text());
        }
    }
    // A menu of its own: its items' keys.
    if (qobject_cast<QMenu*>(window)) {
        for (const QAction* item : window->actions())
            add(item->text());
    }
    QStringList clashes;
    // Two texts "&Help" come out as one line, "Alt+h: &Help, &Help".
    for (const QChar key : carriers.uniqueKeys()) {
        if (carriers.count(key) > 1)
            clashes << QStringLiteral("Alt+%1: %2")
                           .arg(key, QStringList(carriers.values(key)).join(", "));
    }
    return clashes;
}

// The row's name is the locale, a space and the scene, as in "en_US main window". The expected
// failures in mnemonicsDiffer are tied to rows by that exact text.
void AddLanguageRows() {
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("locale");
    for (const char* locale : {"en_US", "de_DE", "fr_FR"}) {
        for (const QString& scene : Scenes::Names())
            QTest::addRow("%s %s", locale, qPrintable(scene)) << scene << locale;
    }
}
} // namespace

// The widget that has the focus after Tab was pressed so many times from the window's first
// control (the one the first Tab from the window itself reaches).
QWidget* FocusedAfterTabs(QWidget* window, int tabs) {
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        qFatal("the window did not become active");
    // Focus goes back to the window itself, so each call counts from the start wherever the last
    // one ended. The loop sends one press more than asked, as the first only reaches the first
    // control: with 0 there is one press, with 3 there are four.
    window->setFocus();
    for (int i = 0; i <= tabs; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return QApplication::focusWidget();
}

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        InstallAccessibility();
        QAccessible::setActive(true);
    }
    // Runs after each row, also when a failed check has left the test early. signInFieldsNamed
    // installs no locale and depends on this.
    void cleanup() { InstallTranslations(QLocale::c()); }

    void everyControlNamed_data() { AddLanguageRows(); }
    void everyControlNamed() {
        QFETCH(QString, scene);
        QFETCH(QString, locale);
        InstallTranslations(QLocale(locale));
        Scenes::Stage stage;
        QWidget* window = stage.Open(scene);
        QStringList faults;
        CheckNames(QAccessible::queryAccessibleInterface(window), faults);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // The sign-in fields show only for their method; named they must be all the same.
    void signInFieldsNamed() {
        Scenes::Stage stage;
        QWidget* sheet = stage.Open("options: Server Information");
        auto* method = sheet->findChild<QComboBox*>("authentication");
        for (int index : {1, 2}) {
            method->setCurrentIndex(index);
            // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so
            // the test emits it for whatever listens to that signal.
            emit method->activated(index);
            QStringList faults;
            CheckNames(QAccessible::queryAccessibleInterface(sheet), faults);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        }
    }

    // The main window is announced as a window; each counter is a read-only field that Tab
    // reaches, named by its label and tied to it, with the count as its value; Tab goes down
    // the left column, then down the right.
    void mainWindowAsAScreenReaderMeetsIt_data() {
        QTest::addColumn<QString>("locale");
        // The texts stand in the order Tab reaches them, without ampersands. Entries 1 to 3 must
        // stay the three counters, because the test picks them by index.
        QTest::addColumn<QStringList>("tabOrder");
        QTest::newRow("en_US") << "en_US"
                               << QStringList{"Configuration:",
                                              "Unread Messages",
                                              "Total Messages",
                                              "Deleted Messages",
                                              "Check New Mail",
                                              "Reset Current Counter",
                                              "Reset All Counters",
                                              "Quit",
                                              "Help"};
        QTest::newRow("de_DE") << "de_DE"
                               << QStringList{"Konfiguration:",
                                              "Ungelesene Nachrichten",
                                              "Nachrichten insgesamt",
                                              "Gelöschte Nachrichten",
                                              "Auf neue E-Mails prüfen",
                                              "Aktuellen Zähler zurücksetzen",
                                              "Alle Zähler zurücksetzen",
                                              "Beenden",
                                              "Hilfe"};
    }
    void mainWindowAsAScreenReaderMeetsIt() {
        QFETCH(QString, locale);
        QFETCH(QStringList, tabOrder);
        InstallTranslations(QLocale(locale));
        Scenes::Stage stage;
        QWidget* window = stage.Open("main window");
        QCOMPARE(QAccessible::queryAccessibleInterface(window)->role(), QAccessible::Window);

        const QStringList counts = {"5", "12", "1"};
        for (qsizetype i = 0; i < counts.size(); ++i) {
            // Entry 0 is the configuration box, so counter i is i + 1 stops after it: the first
            // counter, i = 0, is reached with two presses.
            QWidget* field = FocusedAfterTabs(window, int(i) + 1);
            QAccessibleInterface* counter = QAccessible::queryAccessibleInterface(field);
            QCOMPARE(counter->role(), QAccessible::EditableText);
            QVERIFY(counter->state().readOnly && counter->state().focusable);
            QCOMPARE(counter->text(QAccessible::Name), tabOrder[i + 1]);
            QCOMPARE(counter->text(QAccessible::Value), counts[i]);
            QStringList labels; // its own label, and the group's title
            for (const auto& [label, relation] : counter->relations(QAccessible::Label))
                labels << label->text(QAccessible::Name);
            QVERIFY2(labels.contains(tabOrder[i + 1]), qPrintable(labels.join(", ")));
        }

        QStringList visited;
        // Each stop is reached anew from the window, so nine entries take 1 + 2 + ... + 9 = 45
        // presses.
        for (int tabs = 0; tabs < tabOrder.size(); ++tabs) {
            QWidget* focused = FocusedAfterTabs(window, tabs);
            visited << QAccessible::queryAccessibleInterface(focused)
                           ->text(QAccessible::Name)
                           .remove(u'&');
        }
        QCOMPARE(visited, tabOrder);
    }

    void mnemonicsDiffer_data() { AddLanguageRows(); }
    void mnemonicsDiffer() {
        QFETCH(QString, scene);
        QFETCH(QString, locale);
        InstallTranslations(QLocale(locale));
        Scenes::Stage stage;
        const QStringList clashes = MnemonicClashes(stage.Open(scene));
        // An expected failure applies to the next check, so both stand before the QVERIFY2, and
        // each acts only in the row it names. Should the clash disappear, Qt Test reports an
        // unexpected pass as a failure, and the entry has to go.
        QEXPECT_FAIL("en_US options: Notification Options",
                     "the design gives all three Browse buttons of the page the caption "
                     "\"&Browse...\"; the translations give each its own key",
                     Continue);
        QEXPECT_FAIL("en_US main window",
                     "the design gives the Help button and the Help menu \"&Help\", and the "
                     "button \"Run &Mail Client\" the key of the \"&Mail\" menu; the "
                     "translations give each its own key",
                     Continue);
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join('\n')));
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
