/*
 * Carries values between the members of an options page and its controls, and gives pages their
 * activate, leave and apply steps. UpdateData makes a CDataExchange for one direction and hands it
 * to the page's DoDataExchange, which names each control with its member. The first refused number
 * marks the exchange as failed, later fields are skipped, and the false result travels through
 * OnKillActive to the sheet.
 */
#include "options/PropertyPage.h"

#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimeEdit>

namespace {
// The folder a Browse dialog opens in: that of the current value when it exists, else the home
// folder, never the working directory that a relative value would be read against.
QString BrowseFolder(const QString& current) {
    // An empty value counts as relative and gives the home folder. For "/a/b.png" the result is
    // "/a" as long as that folder exists, even if the file does not.
    const QFileInfo value(current);
    if (!value.isAbsolute())
        return QDir::homePath();
    if (value.isDir())
        return value.absoluteFilePath();
    return value.dir().exists() ? value.absolutePath() : QDir::homePath();
}
} // namespace

CDataExchange::CDataExchange(QWidget* page, bool saveAndValidate)
    : m_page(page), m_bSaveAndValidate(saveAndValidate) {}

void CDataExchange::Text(QLineEdit* edit, QString& value) {
    // The failure mark holds for the rest of the exchange, but fields read before it keep their
    // new values.
    if (m_bFailed)
        return;
    if (m_bSaveAndValidate)
        value = edit->text();
    else
        edit->setText(value);
}

void CDataExchange::Check(QAbstractButton* box, int& value) {
    if (m_bFailed)
        return;
    if (m_bSaveAndValidate)
        value = box->isChecked() ? 1 : 0;
    else
        box->setChecked(value != 0);
}

void CDataExchange::Choice(QComboBox* box, int& index) {
    if (m_bFailed)
        return;
    if (m_bSaveAndValidate)
        index = box->currentIndex();
    else
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : 0);
}

void CDataExchange::Integer(QLineEdit* edit, int& value, const QString& fieldName) {
    if (m_bFailed)
        return;
    if (!m_bSaveAndValidate) {
        edit->setText(QString::number(value));
        return;
    }
    bool ok = false;
    // " 993 " is read as 993. Empty text, "99x" or a number too large for int is refused, and the
    // member keeps its old value.
    const int number = edit->text().trimmed().toInt(&ok);
    if (ok) {
        value = number;
        return;
    }
    m_bFailed = true;
    edit->setFocus();
    edit->selectAll();
    ShowMessageBox(
        m_page,
        QCoreApplication::translate("CPropertyPage", "%1 must be a whole number.").arg(fieldName),
        QMessageBox::Warning);
}

void CDataExchange::Time(QTimeEdit* edit, QString& value) {
    static const QString Format = QStringLiteral("HH:mm");
    if (m_bFailed)
        return;
    if (m_bSaveAndValidate) {
        value = edit->time().toString(Format);
        return;
    }
    const QTime time = QTime::fromString(value, Format);
    const QSignalBlocker quiet(edit);
    // A stored "25:00" is no valid time and shows as 00:00; the member itself changes only when
    // the page is next read back.
    edit->setTime(time.isValid() ? time : QTime(0, 0));
}

// With the first and third boxes checked the value is 1 + 4 = 5. Saving starts from 0, so a bit
// without a box is dropped.
void CDataExchange::Bits(const QList<QAbstractButton*>& boxes, int& value) {
    if (m_bFailed)
        return;
    if (m_bSaveAndValidate)
        value = 0;
    for (int bit = 0; bit < boxes.size(); ++bit) {
        if (m_bSaveAndValidate)
            value |= boxes[bit]->isChecked() ? 1 << bit : 0;
        else
            boxes[bit]->setChecked((value & (1 << bit)) != 0);
    }
}

CPropertyPage::CPropertyPage(const QString& title) {
    setWindowTitle(title);
}

void CPropertyPage::SetModified(bool modified) {
    if (m_bModified == modified)
        return;
    m_bModified = modified;
    emit modifiedChanged();
}

// OnInitDialog runs before the first exchange, so a page can still prepare its controls there
// before values go into them.
void CPropertyPage::OnSetActive() {
    if (!m_bCreated) {
        m_bCreated = true;
        OnInitDialog();
    }
    UpdateData(false);
}

bool CPropertyPage::OnKillActive() {
    return UpdateData(true);
}

void CPropertyPage::OnOK() {
    emit applyRequested();
}

bool CPropertyPage::UpdateData(bool saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

void CPropertyPage::BrowseInto(QString& member, const QString& title, const QStringList& filters,
                               bool marksModified) {
    // Picking a file later refreshes every control from the members, so typed text that was not
    // read back first would be lost.
    if (!UpdateData(true))
        return;
    auto* dialog = new QFileDialog(this, title, BrowseFolder(member));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(filters);
    // The lambda runs after this method has returned and holds member by reference, so member must
    // live as long as the page, as one of its own fields does.
    connect(dialog, &QFileDialog::fileSelected, this,
            [this, &member, marksModified](const QString& path) {
                member = path;
                UpdateData(false);
                if (marksModified)
                    SetModified(true);
            });
    dialog->open();
}
