#include "notify/NewMailDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CNewMailDlg::CNewMailDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Kerbo - New Mail"));
    // A caption without a system menu, so without a close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);

    m_message = new QLabel(this);
    m_message->setObjectName(QString::number(MessageId));
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setMinimumWidth(240);

    m_buttons = new QDialogButtonBox(this);
    QPushButton* ok = m_buttons->addButton(tr("&OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CNewMailDlg::OnOK);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_message, 1);
    layout->addWidget(m_buttons);
}

void CNewMailDlg::SetAnnounced(const CAnnouncedMessages& announced) {
    m_announced = announced;
    if (announced.IsEmpty() || m_buttons->buttons().size() > 1)
        return;
    // OK stays the default: Enter does not change anything on the server.
    QPushButton* mark = m_buttons->addButton(tr("Mark as read"), QDialogButtonBox::ActionRole);
    mark->setAutoDefault(false);
    connect(mark, &QPushButton::clicked, this, &CNewMailDlg::OnMarkAsRead);
}

void CNewMailDlg::OnMarkAsRead() {
    const CAnnouncedMessages announced = m_announced;
    OnOK();
    emit markAsReadWanted(announced);
}

void CNewMailDlg::UpdateData(bool fromControls) {
    if (fromControls)
        m_strMessage = m_message->text();
    else
        m_message->setText(m_strMessage);
}

QString CNewMailDlg::ShownMessage() const {
    return m_message->text();
}

void CNewMailDlg::OnOK() {
    UpdateData(true);
    hide();
    emit closed(this);
}
