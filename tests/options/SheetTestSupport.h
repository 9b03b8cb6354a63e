#pragma once

// Drives the options sheet as a user would: tabs clicked, text typed, message boxes and file
// dialogs answered when they show up, over a real settings file.

#include "config/SettingsStore.h"
#include "config/StoredValues.h"
#include "options/OptionsSheet.h"
#include "platform/DropDownComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace SheetTest {

// Every value the store keeps, so that a stray write of any of them shows.
template <typename Record>
QStringList NamesOf(std::span<const CStoredValue<Record>> values, const QString& extra) {
    QStringList names;
    for (const CStoredValue<Record>& value : values)
        names << QLatin1String(value.name);
    return names << extra;
}
inline const QStringList ConfigValueNames = NamesOf(MailConfigValues(), ConfigMarkerValue);
inline const QStringList AppValueNames = NamesOf(AppSettingsValues(), NumConfigsValue);

// Everything the store holds that the sheet may write, as "section|value" -> text; absent
// values are left out. Comparing two snapshots shows whether anything was stored.
inline QMap<QString, QString> Snapshot(const CSettingsStore& store) {
    QMap<QString, QString> values;
    const auto take = [&](const QString& section, const QString& name) {
        const QString absent = QStringLiteral("\x01absent");
        const QString text = store.GetProfileString(section, name, absent);
        if (text != absent)
            values.insert(section + '|' + name, text);
    };
    for (const QString& name : AppValueNames)
        take(QString(), name);
    for (const QString& config : store.EnumConfigurations().value_or(QStringList())) {
        values.insert("config|" + config, QString());
        for (const QString& name : ConfigValueNames)
            take(CSettingsStore::ConfigurationsPrefix + config, name);
    }
    return values;
}

// A settings file in a temporary folder and a sheet over it, opened like the options command
// opens it (pages filled beforehand by the caller when needed).
class Fixture {
public:
    Fixture() : m_store(std::make_unique<CSettingsStore>(m_dir.filePath("Kerbo.conf"))) {}

    CSettingsStore& Store() { return *m_store; }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // Stores a configuration with the given values (value name -> text or number).
    void AddConfiguration(const QString& name, const QMap<QString, QVariant>& values) {
        const QString section = CSettingsStore::ConfigurationsPrefix + name;
        // An empty configuration still needs a key: write one harmless value.
        m_store->WriteProfileString(section, "Server", values.value("Server").toString());
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (it.value().typeId() == QMetaType::Int)
                m_store->WriteProfileInt(section, it.key(), it.value().toInt());
            else
                m_store->WriteProfileString(section, it.key(), it.value().toString());
        }
    }

    CMyPropertySheet& Open() {
        m_sheet = std::make_unique<CMyPropertySheet>(*m_store);
        return *m_sheet;
    }
    // Shows the sheet opened before (pages already filled) without waiting for it to close.
    CMyPropertySheet& Show() {
        if (!m_sheet)
            Open();
        m_sheet->setWindowModality(Qt::ApplicationModal);
        m_sheet->show();
        return *m_sheet;
    }
    CMyPropertySheet& Sheet() { return *m_sheet; }
    void Close() { m_sheet.reset(); }

    // Reopens the store from its file, as a new run of the program would.
    void ReopenStore() {
        m_sheet.reset();
        m_store = std::make_unique<CSettingsStore>(m_dir.filePath("Kerbo.conf"));
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<CSettingsStore> m_store;
    std::unique_ptr<CMyPropertySheet> m_sheet;
};

inline QTabWidget* Tabs(CMyPropertySheet& sheet) {
    return sheet.findChild<QTabWidget*>();
}

// Clicks the tab with the given index, as the user does.
inline void ClickTab(CMyPropertySheet& sheet, int index) {
    QTabBar* bar = Tabs(sheet)->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

inline QPushButton* SheetButton(CMyPropertySheet& sheet, QDialogButtonBox::StandardButton which) {
    return sheet.findChild<QDialogButtonBox*>()->button(which);
}

// Clicks a button; a check box on its box, which is at its left end.
inline void Click(QAbstractButton* button) {
    QVERIFY(button);
    const bool checkBox = qobject_cast<QCheckBox*>(button) != nullptr;
    const QPoint at(checkBox ? 8 : button->width() / 2, button->height() / 2);
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
}

template <typename T> T* Control(QWidget* page, const char* name) {
    T* control = page->findChild<T*>(QString::fromLatin1(name));
    if (!control)
        qFatal("no control %s", name);
    return control;
}

// Replaces the text of an edit by typing, as a user would (select all, type).
inline void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

inline void TypeName(CDropDownComboBox* box, const QString& text) {
    Type(box->lineEdit(), text);
}

// Opens the list of a combo box and picks an entry by clicking it, or closes the list with
// Escape when entry is empty.
inline void Choose(QComboBox* box, const QString& entry) {
    box->showPopup();
    QAbstractItemView* list = box->view();
    QVERIFY(QTest::qWaitFor([&] { return list->isVisible(); }, 5000));
    if (entry.isEmpty()) {
        QTest::keyClick(list, Qt::Key_Escape);
    } else {
        const int row = box->findText(entry);
        QVERIFY(row >= 0);
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QVERIFY(QTest::qWaitFor([&] { return !list->isVisible(); }, 5000));
    QApplication::processEvents(); // the close-up is reported once the choice is taken
}

// The message box on screen, waiting up to five seconds for it to appear.
inline QMessageBox* WaitForMessageBox() {
    QMessageBox* found = nullptr;
    const auto find = [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                found = box;
        }
        return found != nullptr;
    };
    if (!QTest::qWaitFor(find, 5000))
        qFatal("no message box appeared");
    return found;
}

// Answers the message box on screen and returns its text. Waits until the box is gone,
// which it is once the answer has been taken.
inline QString Answer(QMessageBox::StandardButton button) {
    QPointer<QMessageBox> box = WaitForMessageBox();
    const QString text = box->text();
    QTest::mouseClick(box->button(button), Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return box.isNull(); }, 5000))
        qFatal("the message box stayed");
    return text;
}

inline bool MessageBoxShown() {
    QApplication::processEvents();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(widget) && widget->isVisible())
            return true;
    }
    return false;
}

// The file dialog a Browse button opened on the page, waiting for it to appear.
inline QFileDialog* WaitForFileDialog(QWidget* page) {
    QFileDialog* dialog = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                dialog = page->findChild<QFileDialog*>();
                return dialog && dialog->isVisible();
            },
            5000))
        qFatal("no file dialog appeared");
    return dialog;
}

// Types a path into the file dialog and confirms it, or cancels the dialog (empty path).
inline void AnswerFileDialog(QFileDialog* dialog, const QString& path) {
    if (path.isEmpty()) {
        QTest::keyClick(dialog, Qt::Key_Escape);
    } else {
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(name);
        name->setFocus();
        QTest::keyClicks(name, path);
        QTest::keyClick(name, Qt::Key_Return);
    }
    if (!QTest::qWaitFor([&] { return !dialog->isVisible(); }, 5000))
        qFatal("the file dialog did not close");
}

} // namespace SheetTest
