#include "AboutBox.h"
#include "ModalWatcher.h"
#include "TestEnvironment.h"
#include "UserManual.h"

#include <QDir>
#include <QListWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QtTest>

class TestHelpWindows : public QObject
{
    Q_OBJECT

private slots:
    void infoNamesTheFilesAndThePort();
    void infoNamesAServerWithoutItsPassword();
    void helpShowsTheManualWithItsContents();
};

void TestHelpWindows::infoNamesTheFilesAndThePort()
{
    TestEnvironment environment(false);
    const QDir config(environment.ConfigDirectory());
    const QStringList expected{
        "Qt " + QLatin1String(qVersion()),
        "Database: SQLite file " + QDir(environment.DatabaseDirectory()).filePath("Data.db"),
        "Settings file: " + config.filePath("Setttings.conf"),
        "Log file: " + config.filePath("OutLog.txt") + " (logging is switched off)",
        "Monitor connected on /dev/ttyACM0"};
    QCOMPARE(AboutBox::Details(QStringLiteral("/dev/ttyACM0")).split(QLatin1Char('\n')), expected);
    QVERIFY(AboutBox::Details(QString()).endsWith(QLatin1String("\nNo monitor connected")));

    ModalWatcher watcher;
    AboutBox::Show(nullptr, QString());
    QCOMPARE(watcher.MessageBoxes(),
             QStringList{QStringLiteral("About Vantrel Monitor|Vantrel Monitor %1|%2")
                             .arg(QLatin1String(VANTREL_TEST_VERSION), AboutBox::Details({}))});
}

void TestHelpWindows::infoNamesAServerWithoutItsPassword()
{
    TestEnvironment environment(
        true,
        QStringLiteral("postgresql://clinic:S3cretPw@db.clinic:5433/vantrel?sslmode=require"));
    const QString details = AboutBox::Details(QString());
    QVERIFY2(details.contains(QLatin1String(
                 "Database: PostgreSQL database \"vantrel\" on db.clinic:5433 as user clinic")),
             qPrintable(details));
    QVERIFY(!details.contains(QLatin1String("S3cretPw")));
    QVERIFY(!details.contains(QLatin1String("switched off")));
}

void TestHelpWindows::helpShowsTheManualWithItsContents()
{
    QWidget window;
    UserManual::Show(&window);
    auto *pManual = window.findChild<UserManual *>();
    QVERIFY(pManual && pManual->isVisible());
    QVERIFY(pManual->Browser()->toPlainText().contains(
        QLatin1String("Plugging in the monitor and importing")));
    QListWidget *pContents = pManual->Contents();
    QVERIFY(pContents->count() >= 10);
    QCOMPARE(pContents->item(0)->text(), QStringLiteral("Plugging in the monitor and importing"));
    // A chapter chosen in the contents comes to the top of the browser.
    QListWidgetItem *pChapter = pContents->item(3);
    pContents->itemClicked(pChapter);
    const QPoint top = pManual->Browser()->viewport()->rect().topLeft() + QPoint(5, 5);
    QTextCursor cursor = pManual->Browser()->cursorForPosition(top);
    QCOMPARE(cursor.block().text().trimmed(), pChapter->text());
    // Help again brings the same window forward instead of a second one.
    UserManual::Show(&window);
    QCOMPARE(window.findChildren<UserManual *>().size(), 1);
}

QTEST_MAIN(TestHelpWindows)
#include "tst_helpwindows.moc"
