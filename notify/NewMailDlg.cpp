#include "notify/NewMailDlg.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QFontMetrics>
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
    m_message->setMinimumWidth(std::max(240, TitleRoom()));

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

int CNewMailDlg::TitleRoom() const {
    // Client-side decorations (Wayland) draw the title, often in bold and centred, beside
    // three buttons within the window's own width: the whole title fits once it clears the
    // buttons on one side, with as much room on the other.
    constexpr int decorationButtons = 80;
    QFont titleFont = font();
    titleFont.setBold(true);
    return QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + 2 * decorationButtons;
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
    // Emitted last, because the receiver may arrange the window's deletion.
    emit closed(this);
}
