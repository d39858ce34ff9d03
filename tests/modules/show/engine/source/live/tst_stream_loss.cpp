// Streams that are lost and come back: servers and publishers that are killed, pause or answer late, and what
// the restart watchdog sees.
#include <QTcpSocket>
#include <ctime>

#include "StreamServers.h"
#include "support/Holdings.h"

using namespace korvia;
using namespace korvia::test;

class StreamLossTest : public QObject {
  Q_OBJECT

 private slots:
  void aPublisherThatWasKilledIsShownAgain_data() {
    QTest::addColumn<bool>("unused");
    for (const char* kind : {"udp", "srt", "http", "rtmp", "rtsp"})
      QTest::newRow(kind) << true;
  }
  void aPublisherThatWasKilledIsShownAgain() {
    const auto place = makePlace(QTest::currentDataTag());
    place->start();
    LiveRig rig(urlRecord(place->url()));
    QVERIFY(rig.waitForFresh(kLiveMs) >= 0);
    place->kill();
    QTRY_VERIFY_WITH_TIMEOUT(rig.state() == Error, 10'000);
    QVERIFY(!rig.reason().isEmpty());
    QVERIFY(rig.next(3).back().number >= 0);  // the last picture stays
    place->start();
    const int backMs = rig.waitForFresh(kLiveMs);
    qInfo("%s: back after %d ms", QTest::currentDataTag(), backMs);
    QVERIFY(backMs >= 0);
    QTRY_COMPARE(rig.state(), int(Playing));
    QCOMPARE(rig->figures().live.connections, qint64(2));
    QVERIFY(rig.reason().isEmpty());
  }

  void whatIsPushedToTheIncomeServerIsShown() {
    RtmpPlace place;
    tagKorviaShowSourceInfo info;
    info.kind = SourceKindIncome;
    info.incomePath = "/live/stream?key=secret";
    info.incomeRealtime = 1;
    WarningKeeper warnings;
    LiveRig rig(info, place.port());
    QTRY_COMPARE(rig.state(), int(Error));
    QVERIFY2(!warnings.lines().join(' ').contains("secret"), qPrintable(warnings.lines().join(' ')));
    place.start();
    QVERIFY(rig.waitForFresh(kLiveMs) >= 0);
    QTRY_VERIFY(rig.rate() > 10);
    // Another publisher takes over.
    place.publisher().stop();
    place.publish();
    const int backMs = rig.waitForFresh(kLiveMs);
    qInfo("publisher replaced after %d ms", backMs);
    QVERIFY(backMs >= 0);
  }

  void pauseOfThePublisherHoldsThePicture() {
    RtmpPlace place;
    place.start();
    LiveRig rig(urlRecord(place.url()));
    QVERIFY(rig.waitForFresh(kLiveMs) >= 0);
    place.publisher().stop();
    QTRY_VERIFY_WITH_TIMEOUT(rig.rate() == 0 || rig.state() == Error, 10'000);
    // What is queued is shown first.
    QTRY_COMPARE(freshPictures(rig.next(10)), 0);
    QVERIFY(rig.next(2).back().number >= 0);
    place.publish();
    QVERIFY(rig.waitForFresh(kLiveMs) >= 0);
  }

  void stopAndPlayConnectAnewAndKeepThePicture() {
    HttpPlace place;
    place.start();
    LiveRig rig(urlRecord(place.url()));
    QVERIFY(rig.waitForFresh(kLiveMs) >= 0);
    rig->stop();
    QTRY_COMPARE(rig.state(), int(Stopped));
    const auto stopped = rig.next(10);
    QCOMPARE(freshPictures(stopped), 0);
    QVERIFY(stopped.back().number >= 0);
    QVERIFY(stopped.back().level < 0.001F);
    QCOMPARE(rig.rate(), 25.0F);  // what is stopped does not interest the watchdog
    place.kill();                 // ffmpeg serves one viewer
    place.start();
    rig->play();
    QVERIFY(rig.waitForFresh(kLiveMs) >= 0);
    QTRY_COMPARE(rig->figures().live.connections, qint64(2));
  }

  void aServerThatAnswersLateIsGivenTime() {
    QTcpServer slow;
    QVERIFY(slow.listen(QHostAddress::LocalHost));
    LiveRig rig(urlRecord(QStringLiteral("http://127.0.0.1:%1/live").arg(slow.serverPort())));
    QVERIFY(slow.waitForNewConnection(10'000));
    std::unique_ptr<QTcpSocket> connection(slow.nextPendingConnection());
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 4000) {
      QCOMPARE(rig.rate(), 25.0F);
      QCOMPARE(rig.state(), int(Opening));
      QTest::qWait(100);
    }
    QVERIFY(!slow.hasPendingConnections());
    QCOMPARE(connection->state(), QAbstractSocket::ConnectedState);
  }

  void aSilentPortIsToldAndListenedTo() {
    UdpPlace place;
    LiveRig rig(urlRecord(place.url()));
    QTRY_COMPARE_WITH_TIMEOUT(rig.state(), int(Error), 10'000);
    QCOMPARE(rig.reason(), QStringLiteral("nothing has come yet"));
    QCOMPARE(rig.rate(), 25.0F);  // the watchdog need not start it again
    place.start();
    QVERIFY(rig.waitForFresh(kLiveMs) >= 0);
    QTRY_COMPARE(rig.state(), int(Playing));
    QVERIFY(rig.reason().isEmpty());
    QCOMPARE(rig->figures().live.connections, qint64(1));
  }

  void aServerThatRefusesIsTriedAgain() {
    const int port = freeTcpPort();
    WarningKeeper warnings;
    LiveRig rig(urlRecord(QStringLiteral("http://user:secret@127.0.0.1:%1/live?token=abc").arg(port)));
    QTRY_COMPARE(rig.state(), int(Error));
    QVERIFY(!rig.reason().isEmpty());
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, static_cast<quint16>(port)));
    QVERIFY(server.waitForNewConnection(5000));
    QCOMPARE(warnings.lines().size(), 1);  // the same failure is logged once
    QVERIFY2(!warnings.lines()[0].contains("secret") && !warnings.lines()[0].contains("abc"),
             qPrintable(warnings.lines()[0]));
  }

  void stopOfASourceThatIsLostComesToRest() {
    LiveRig rig(urlRecord("nothing"));
    QTRY_COMPARE(rig.state(), int(Error));
    rig->play();
    rig->stop();
    QTRY_COMPARE(rig.state(), int(Stopped));
    QVERIFY(rig.reason().isEmpty());
    const std::clock_t before = std::clock();
    QTest::qWait(1000);
    const double busy = static_cast<double>(std::clock() - before) / CLOCKS_PER_SEC;
    QVERIFY2(busy < 0.5, QByteArray::number(busy));
    rig->play();
    QTRY_COMPARE(rig.state(), int(Error));
  }

  void aPublisherThatDiesAgainAndAgainLeavesNothingBehind() {
    HttpPlace place;
    WarningKeeper warnings;
    LiveRig rig(urlRecord(place.url()));
    Holdings before;
    for (int round = 0; round < 8; ++round) {
      place.start();
      QVERIFY(rig.waitForFresh(kLiveMs) >= 0);
      place.kill();
      QTRY_COMPARE(rig.state(), int(Error));
      if (round == 2)
        before = holdingsNow();
    }
    // An attempt to connect has threads of its own for a moment.
    Holdings after;
    const bool ended = QTest::qWaitFor(
        [&] {
          after = holdingsNow();
          return after.threads <= before.threads + 2 && after.descriptors <= before.descriptors + 4;
        },
        10'000);
    QVERIFY2(ended, before.text() + " to " + after.text());
    int lines = 0;
    for (const QString& line : warnings.lines())
      lines += line.startsWith("live source") ? 1 : 0;
    QVERIFY2(lines <= 3, QByteArray::number(lines));
  }
};

QTEST_GUILESS_MAIN(StreamLossTest)
#include "tst_stream_loss.moc"
