/*
 * Edits the mail client's path, working directory and window name. Values pass between the
 * settings and the page's members through PageValueList in Fill and Collect, and DoDataExchange
 * ties the members to the edits. Typing marks the page modified, and Browse works on the client
 * path member through BrowseInto.
 */
#include "options/ClientPage.h"

#include "options/PageValues.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
using Page = MyPropertyPage3;
// Pairs the page's members with the CAppSettings fields they stand for. Fill and Collect share the
// table, so both directions cover the same fields, and a new option needs one row here.
const CPageValue<Page> PageValueList[] = {
    Shows(&Page::m_strMailClient, &CAppSettings::MailClient),
    Shows(&Page::m_strMailClientWindowName, &CAppSettings::MailClientWindowName),
    Shows(&Page::m_strMailClientWorkingDirectory, &CAppSettings::MailClientWorkingDirectory),
};
} // namespace

MyPropertyPage3::MyPropertyPage3() : CPropertyPage(tr("E-Mail Client")) {
    // Created in tab order: the three edits, then Browse.
    auto* clientLabel = new QLabel(tr("E-Mail Client Filename:"), this);
    m_editMailClient = Named("mailClient", new QLineEdit(this));
    auto* directoryLabel = new QLabel(tr("E-Mail Client Working Directory:"), this);
    m_editWorkingDirectory = Named("workingDirectory", new QLineEdit(this));
    auto* windowLabel = new QLabel(tr("E-Mail Window Name:"), this);
    m_editWindowName = Named("windowName", new QLineEdit(this));
    m_btnBrowseClient = Named("browseClient", new QPushButton(tr("&Browse..."), this));
    auto* note = new QLabel(tr("All options on this page apply to all configurations."), this);
    // The labels have no mnemonic, but the buddy still gives each edit its name for screen
    // readers.
    clientLabel->setBuddy(m_editMailClient);
    directoryLabel->setBuddy(m_editWorkingDirectory);
    windowLabel->setBuddy(m_editWindowName);

    auto* grid = new QGridLayout;
    grid->addWidget(clientLabel, 0, 0, 1, 2);
    grid->addWidget(m_editMailClient, 1, 0);
    grid->addWidget(m_btnBrowseClient, 1, 1);
    grid->addWidget(directoryLabel, 2, 0, 1, 2);
    grid->addWidget(m_editWorkingDirectory, 3, 0);
    grid->addWidget(windowLabel, 4, 0, 1, 2);
    grid->addWidget(m_editWindowName, 5, 0);
    grid->setColumnStretch(0, 1);
    auto* page = new QVBoxLayout(this);
    page->addLayout(grid);
    page->addStretch();
    page->addWidget(note);

    // textEdited comes from the user's typing and not from setText(), so filling the edits from
    // code does not mark the page modified.
    for (QLineEdit* edit : {m_editMailClient, m_editWindowName, m_editWorkingDirectory})
        connect(edit, &QLineEdit::textEdited, this, &MyPropertyPage3::OnChangeOption);
    connect(m_btnBrowseClient, &QPushButton::clicked, this, &MyPropertyPage3::OnBrowseMailClient);
}

// An edit left out here would not be tied to its member, even if PageValueList had a row for it.
void MyPropertyPage3::DoDataExchange(CDataExchange& dx) {
    dx.Text(m_editWindowName, m_strMailClientWindowName);
    dx.Text(m_editMailClient, m_strMailClient);
    dx.Text(m_editWorkingDirectory, m_strMailClientWorkingDirectory);
}

void MyPropertyPage3::OnChangeOption() {
    SetModified(true);
}

void MyPropertyPage3::OnBrowseMailClient() {
    BrowseInto(m_strMailClient, tr("E-Mail Client Filename"),
               {tr("Program Files (*.exe *.bat *.com)"), tr("All files (*)")}, true);
}

void MyPropertyPage3::Fill(const CMailConfig& config, const CAppSettings& settings) {
    FillValues<Page>(*this, PageValueList, config, settings);
}

void MyPropertyPage3::Collect(CMailConfig& config, CAppSettings& settings) const {
    CollectValues<Page>(*this, PageValueList, config, settings);
}
