/*
 * An overlay that dims its parent and shows a centred card where the user names a bookmark for one
 * page of a file. Add stores the bookmark through BookmarkStore and closes the dialog, Cancel only
 * closes it, and either way the dialog deletes itself.
 */
#include "main/bookmarkdialog.h"

#include "main/bookmarkstore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* makeButton(const QString& text, const QString& styleSheet, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    // Fixed pixel size, so both buttons match whatever their text.
    button->setFixedSize(68, 22);
    button->setStyleSheet(styleSheet);
    return button;
}

} // namespace

BookmarkDialog::BookmarkDialog(const QString& fileName, int page, QWidget* parent)
    : QDialog(parent)
    , m_fileName(fileName)
    , m_page(page)
{
    // No window type: the dialog becomes a child widget of its parent, an overlay over the tab.
    setWindowFlags(Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    // Lets the half-transparent fill of paintEvent show the widgets beneath.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    if (parent) {
        // Covers the parent's whole area as it is when the dialog is made; without a parent no
        // geometry is set.
        setGeometry(parent->rect());
    }
    setStyleSheet(QStringLiteral(" * { font-size: 12px; } "));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("contentWidget"));
    // A fixed 350 by 115 card, kept centred in the overlay by the layout however large the parent
    // is.
    card->setFixedSize(350, 115);
    card->setStyleSheet(QStringLiteral("#contentWidget { background-color: white; "
                                       "border-radius: 10px; border: 1px solid #e0e0e0; }"));
    layout->addWidget(card, 0, Qt::AlignCenter);

    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(15, 10, 15, 20);

    auto* label = new QLabel(QStringLiteral("Type a name for the bookmark:"), card);
    label->setStyleSheet(
        QStringLiteral("color: #333333; background: transparent; font-size: 13px;"));
    cardLayout->addWidget(label);

    // Prefilled with the file name up to its first dot, an underscore and the page: report.v2.djvu
    // on page 12 gives report_12, and a name without a dot is kept whole.
    auto* nameEdit = new QLineEdit(card);
    nameEdit->setMinimumHeight(22);
    nameEdit->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid #ccc; border-radius: 4px; padding: 4px; }"
                       "QLineEdit:focus { border: 1px solid #ccc; }"));
    // One call, so that a "%1" in the file name stays as it is.
    nameEdit->setText(QStringLiteral("%1_%2").arg(fileName.section(QLatin1Char('.'), 0, 0),
                                                  QString::number(page)));
    cardLayout->addWidget(nameEdit);
    cardLayout->addSpacing(6);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    QPushButton* cancelButton
        = makeButton(QStringLiteral("Cancel"),
                     QStringLiteral("QPushButton { background-color: white; color: black; "
                                    "border: 1px solid #dcdcdc; border-radius: 4px; }"
                                    "QPushButton:pressed { background-color: #f0f0f0; }"),
                     card);
    QPushButton* addButton = makeButton(
        QStringLiteral("Add"),
        QStringLiteral("QPushButton { background-color: rgb(59, 130, 247); color: white; "
                       "border: none; border-radius: 4px; }"
                       "QPushButton:pressed { background-color: rgb(47, 111, 227); }"
                       "QPushButton:disabled { background-color: #93c5fd; }"),
        card);
    // Enter in the name field adds, as the Add button does. The overlay is no window, so no
    // button becomes the default of its own accord.
    addButton->setDefault(true);
    buttonRow->addWidget(cancelButton);
    buttonRow->addWidget(addButton);
    cardLayout->addLayout(buttonRow);

    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The text is read when Add is clicked, so edits made up to then count.
    connect(addButton, &QPushButton::clicked, this,
            [this, nameEdit] { addBookmark(nameEdit->text()); });
    nameEdit->setFocus();
}

BookmarkDialog::~BookmarkDialog()
{
    qDebug("~BookmarkDialog");
}

void BookmarkDialog::addBookmark(const QString& name)
{
    // An empty name adds nothing and leaves the dialog open.
    if (name.isEmpty()) {
        return;
    }
    BookmarkStore::add(BookmarkStore::filePrefix(), m_fileName, m_page, name);
    // accept closes the dialog, and the delete-on-close attribute then deletes it.
    accept();
}

void BookmarkDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Black at alpha 100 of 255, over the translucent background, dims the tab beneath; the card
    // paints itself on top.
    painter.fillRect(rect(), QColor(0, 0, 0, 100));
}
