/*
 * Builds the about box in one go: the constructor makes the labels and the memory group, then
 * nests layouts around them. PhysicalMemoryText is a free function, so the memory line can be made
 * without a dialog. The byte count is taken when the box is constructed, and the text is not
 * refreshed afterwards.
 */
#include "about/AboutDlg.h"

#include "res/Icons.h"
#include "res/Strings.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

QString PhysicalMemoryText(quint64 bytes, const QLocale& locale) {
    // The format's "%lu" takes the number as text, so no width of unsigned long limits it;
    // the digits are grouped as the locale groups them, and not at all under C.
    QLocale digits = locale;
    if (locale.language() == QLocale::C)
        digits.setNumberOptions(QLocale::OmitGroupSeparator);
    // The division drops a partial kilobyte: 1535 bytes give 1, and fewer than 1024 give 0. With
    // 8589934592 bytes the number is 8388608, which a US English locale shows as 8,388,608.
    return Strings::Load(Ids::MemoryFormat)
        .replace(QStringLiteral("%lu"), digits.toString(bytes / 1024));
}

namespace {
QLabel* Named(const QString& objectName, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    // QLabel's default format guesses, and would render text that looks like markup; plain text
    // shows the loaded strings character for character.
    label->setTextFormat(Qt::PlainText);
    return label;
}
} // namespace

CAboutDlg::CAboutDlg(QWidget* parent, quint64 physicalMemory) : QDialog(parent) {
    setWindowTitle(tr("About Kerbo"));

    auto* icon = new QLabel(this);
    icon->setPixmap(LoadBuiltInIcon(BuiltInIcon::Postbox).pixmap(48, 48));
    auto* version = Named(QStringLiteral("version"),
                          tr("Kerbo Version %1").arg(QStringLiteral(KERBO_VERSION)), this);
    version->setAlignment(Qt::AlignCenter);
    version->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* writtenBy = new QLabel(tr("Written by:"), this);
    auto* author = Named(QStringLiteral("author"), Strings::Load(Ids::Author), this);
    auto* maker = Named(QStringLiteral("maker"), Strings::Load(Ids::Maker), this);
    auto* contact = Named(QStringLiteral("contact"), Strings::Load(Ids::Contact), this);
    auto* legal = Named(QStringLiteral("legal"),
                        tr("Copyright © 2026 Orvane. All rights reserved.\n"
                           "Kerbo comes with no warranty of any kind."),
                        this);
    // Not made with Named, because plain text would show the anchor's tags instead of a link. One
    // arg call fills both places of %1.
    auto* web = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(WebAddress), this);
    web->setObjectName(QStringLiteral("web"));
    // Without this a click would only emit linkActivated, which nothing here is connected to.
    web->setOpenExternalLinks(true);

    auto* stats = new QGroupBox(tr("System Stats"), this);
    auto* statsGrid = new QGridLayout(stats);
    statsGrid->addWidget(new QLabel(tr("Physical Memory:"), stats), 0, 0);
    statsGrid->addWidget(Named(QStringLiteral("memory"), PhysicalMemoryText(physicalMemory), stats),
                         0, 1, Qt::AlignRight);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    // This layout and the next two are made without a parent; addLayout hands each to the layout
    // around it, up to the one set on the dialog, which then owns them all.
    auto* people = new QGridLayout;
    people->addWidget(writtenBy, 0, 0);
    people->addWidget(author, 0, 1);
    people->addWidget(maker, 1, 1);
    people->addWidget(contact, 2, 1);
    people->setColumnStretch(1, 1);
    auto* text = new QVBoxLayout;
    text->addWidget(version);
    text->addLayout(people);
    text->addWidget(legal);
    text->addWidget(web);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(stats);
    layout->addWidget(buttons);
    // Ties the dialog to its size hint, so the user cannot resize it and it follows its content.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
