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
#include <QTabBar>

namespace {
const QList<QAccessible::Role> Controls = {
    QAccessible::PushButton, QAccessible::CheckBox,     QAccessible::RadioButton,
    QAccessible::ComboBox,   QAccessible::EditableText, QAccessible::SpinBox,
    QAccessible::PageTab,    QAccessible::Slider,       QAccessible::ButtonDropDown};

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
    if (!iface || iface->state().invisible)
        return;
    if (Controls.contains(iface->role())) {
        const QString name = iface->text(QAccessible::Name).trimmed();
        const QString value = iface->text(QAccessible::Value).trimmed();
        const QString control = QStringLiteral("%1 \"%2\" (%3)")
                                    .arg(iface->object() ? iface->object()->objectName() : "?")
                                    .arg(name)
                                    .arg(int(iface->role()));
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
        if (!widget->isVisibleTo(window))
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            add(button->text());
        else if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy())
            add(label->text());
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            add(group->title());
        else if (auto* bar = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < bar->count(); ++i)
                add(bar->tabText(i));
        }
    }
    QStringList clashes;
    for (const QChar key : carriers.uniqueKeys()) {
        if (carriers.count(key) > 1)
            clashes << QStringLiteral("Alt+%1: %2")
                           .arg(key, QStringList(carriers.values(key)).join(", "));
    }
    return clashes;
}

void AddLanguageRows() {
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("locale");
    for (const char* locale : {"en_US", "de_DE", "fr_FR"}) {
        for (const QString& scene : Scenes::Names())
            QTest::addRow("%s %s", locale, qPrintable(scene)) << scene << locale;
    }
}
} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        InstallAccessibility();
        QAccessible::setActive(true);
    }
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
            emit method->activated(index);
            QStringList faults;
            CheckNames(QAccessible::queryAccessibleInterface(sheet), faults);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        }
    }

    void mnemonicsDiffer_data() { AddLanguageRows(); }
    void mnemonicsDiffer() {
        QFETCH(QString, scene);
        QFETCH(QString, locale);
        InstallTranslations(QLocale(locale));
        Scenes::Stage stage;
        const QStringList clashes = MnemonicClashes(stage.Open(scene));
        QEXPECT_FAIL("en_US options: Notification Options",
                     "the design gives all three Browse buttons of the page the caption "
                     "\"&Browse...\"; the translations give each its own key",
                     Continue);
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join('\n')));
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
