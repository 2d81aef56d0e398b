/*
 * Shows a frameless, modal progress card for one document load. The constructor builds a rounded
 * card over a translucent dialog, wires the Cancel button to cancelRequested and centres the
 * dialog on its parent's window or on the primary screen. onProgress maps a loader's current and
 * total onto a fixed 0..1000 bar and switches to a busy bar when the total is not positive.
 * onFinished fills the bar and hides the dialog without deleting it. With no title bar, the mouse
 * handlers let the user drag the card, and keyPressEvent swallows Space while letting Escape hide
 * the card.
 */
#include "main/documentprogressdialog.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The card is placed at (0, 0) with these same sizes, so it covers the fixed-size dialog exactly.
constexpr int dialogWidth = 380;
constexpr int dialogHeight = 100;
// A scale finer than percent keeps the bar moving for totals above 100; for example, 1 of 500 is 2
// steps, not 0.
constexpr int progressMaximum = 1000;

// Titles this long no longer fit the card's single line.
constexpr int longTitleLength = 39;
// For example, a 40-character title shows its first 34 characters plus "...", while a 38-character
// title is shown whole.
constexpr int shortenedTitleLength = 34;

// The selector names the card's object name, so the background and radius do not cascade to the
// labels, bar and button inside it.
const QString cardStyle = QStringLiteral("\n        QWidget#card {\n"
                                         "            background : rgb(250,250,250);\n"
                                         "            border-radius : 12px;\n"
                                         "        }\n    ");

const QString titleStyle = QStringLiteral("\n        color       : #111827;\n"
                                          "        font-size   : 13px;\n"
                                          "        font-weight : 600;\n"
                                          "        background  : transparent;\n    ");

const QString progressStyle = QStringLiteral("\n        QProgressBar {\n"
                                             "            background-color : #e5e7eb;\n"
                                             "            border           : none;\n"
                                             "            border-radius    : 2px;\n"
                                             "        }\n"
                                             "        QProgressBar::chunk {\n"
                                             "            background-color : #2563eb;\n"
                                             "            border-radius    : 2px;\n"
                                             "        }\n    ");

const QString statusStyle = QStringLiteral("\n        color       : #6b7280;\n"
                                           "        font-size   : 11px;\n"
                                           "        background  : transparent;\n    ");

const QString cancelStyle = QStringLiteral("\n    QPushButton {\n"
                                           "        background  : transparent;\n"
                                           "        border      : 1px solid #d6d6d6;\n"
                                           "        border-radius: 2px;\n"
                                           "        color       : #6b7280;\n"
                                           "        font-size   : 11px;\n"
                                           "    }\n"
                                           "    QPushButton:hover {\n"
                                           "        color : #111827;\n"
                                           "        border-color:#111827;\n"
                                           "    }\n");

QString displayedTitle(const QString& title)
{
    if (title.size() >= longTitleLength) {
        return title.left(shortenedTitleLength) + QStringLiteral("...");
    }
    return title;
}

} // namespace

DocumentProgressDialog::DocumentProgressDialog(const QString& title, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    // With a translucent dialog background, the card's rounded corners show what lies behind them
    // instead of the dialog's square edges.
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    setFixedSize(dialogWidth, dialogHeight);

    buildCard(title);

    // The button only emits the signal; stopping the work and closing the card are left to the
    // listener.
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        // Disabled before the signal, so that a second click cannot ask again.
        m_cancelButton->setEnabled(false);
        emit cancelRequested();
    });

    // The card is centred once, at construction; later moves of the parent are not followed.
    centreOnReference();
}

DocumentProgressDialog::~DocumentProgressDialog()
{
    qDebug("~DocumentProgressDialog");
}

void DocumentProgressDialog::buildCard(const QString& title)
{
    auto* const card = new QWidget(this);
    card->setObjectName(QStringLiteral("card"));
    card->setGeometry(0, 0, dialogWidth, dialogHeight);
    card->setStyleSheet(cardStyle);

    m_titleLabel = new QLabel(displayedTitle(title), card);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setMinimumHeight(16);
    m_titleLabel->setStyleSheet(titleStyle);

    m_progressBar = new QProgressBar(card);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setRange(0, progressMaximum);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(3);
    m_progressBar->setStyleSheet(progressStyle);

    m_statusLabel = new QLabel(tr("Preparing..."), card);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setMinimumHeight(14);
    m_statusLabel->setStyleSheet(statusStyle);

    m_cancelButton = new QPushButton(tr("Cancel"), card);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setFixedSize(86, 24);
    m_cancelButton->setStyleSheet(cancelStyle);
    m_cancelButton->setCursor(Qt::PointingHandCursor);
    // Without focus the button never receives keys, so the keyboard cannot press it either.
    m_cancelButton->setFocusPolicy(Qt::NoFocus);
    // Neither Return nor Enter may cancel the work by accident.
    m_cancelButton->setDefault(false);
    m_cancelButton->setAutoDefault(false);

    auto* const layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(0);
    layout->addWidget(m_titleLabel);
    layout->addSpacing(10);
    layout->addWidget(m_progressBar);
    layout->addSpacing(6);
    layout->addWidget(m_statusLabel);
    layout->addSpacing(6);
    layout->addWidget(m_cancelButton, 0, Qt::AlignRight);
}

void DocumentProgressDialog::centreOnReference()
{
    QRect reference;
    if (const QWidget* const parent = parentWidget()) {
        const QWidget* const window = parent->window();
        // A hidden window has no meaningful frame yet; the parent's own place is the best guess.
        reference = window->isVisible() ? window->frameGeometry()
                                        : QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());
    } else if (const QScreen* const screen = QGuiApplication::primaryScreen()) {
        reference = screen->availableGeometry();
    } else {
        // With no screen at all, the dialog keeps the position Qt gives it.
        return;
    }

    // For example, a window frame at (100,100) of 800x600 has its centre at (499,399), which puts
    // this 380x100 card's top-left at (310,350).
    QRect placed = rect();
    placed.moveCenter(reference.center());
    move(placed.topLeft());
}

void DocumentProgressDialog::onProgress(int current, int total, const QString& detail)
{
    if (total <= 0) {
        // A total of zero or less means the size of the work is unknown; a 0..0 range makes the
        // bar a busy indicator.
        m_progressBar->setRange(0, 0);
    } else {
        // The range is set again to leave any earlier busy phase.
        m_progressBar->setRange(0, progressMaximum);
        // Multiplying in double avoids int overflow for large totals. For example, 3 of 7 gives
        // 428.57, shown as 429; 12 of 10 is clamped to 1000 and -1 to 0.
        const double scaled
            = static_cast<double>(std::clamp(current, 0, total)) * progressMaximum / total;
        m_progressBar->setValue(static_cast<int>(std::lround(scaled)));
    }

    // An empty detail keeps the previous status text, so a loader can report numbers alone.
    if (!detail.isEmpty()) {
        m_statusLabel->setText(detail);
    }
}

void DocumentProgressDialog::onFinished(bool success)
{
    // Success and failure leave the card in the same state.
    Q_UNUSED(success)

    m_cancelButton->setEnabled(false);
    m_progressBar->setRange(0, progressMaximum);
    m_progressBar->setValue(progressMaximum);
    // The dialog is only hidden, not deleted; its owner decides when it goes.
    hide();
    qDebug("DocumentProgressDialog close");
}

void DocumentProgressDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }

    m_dragging = true;
    // For example, a frame at (300,200) and a press at (350,230) give an offset of (50,30); the
    // cursor at (400,260) then moves the frame to (350,230), keeping the grabbed point under the
    // pointer.
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
}

void DocumentProgressDialog::mouseMoveEvent(QMouseEvent* event)
{
    // Moves with no drag begun here, or with the left button no longer held, go to QDialog.
    if (!m_dragging || !event->buttons().testFlag(Qt::LeftButton)) {
        QDialog::mouseMoveEvent(event);
        return;
    }

    move(event->globalPosition().toPoint() - m_dragOffset);
    event->accept();
}

void DocumentProgressDialog::mouseReleaseEvent(QMouseEvent* event)
{
    // Any button's release ends the drag.
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

void DocumentProgressDialog::keyPressEvent(QKeyEvent* event)
{
    // Space would otherwise reach the dialog's buttons; the card has no use for it.
    if (event->key() == Qt::Key_Space) {
        event->accept();
        return;
    }

    // Escape rejects, which hides the card; the work goes on and its last signal still ends it.
    QDialog::keyPressEvent(event);
}
