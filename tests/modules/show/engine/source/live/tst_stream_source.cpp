// Streams on the loopback: pictures with their sound, loss and return of server and publisher, a bad network,
// and what the restart watchdog sees. Figures are printed; what is asserted holds on a loaded machine too.
#include <QTcpSocket>
#include <ctime>

#include "StreamServers.h"
#include "support/Holdings.h"

using namespace korvia;
using namespace korvia::test;

class StreamSourceTest : public QObject {
  Q_OBJECT

 private:
  static constexpr int kCacheMs = 800;
  // More than this says that the picture is not live.
  static constexpr int kLiveMs = kCacheMs + 1500;

  static tagKorviaShowSourceInfo record(const QString& url, int cacheMs = kCacheMs) {
    tagKorviaShowSourceInfo info;
    info.kind = SourceKindUrl;
    info.url = url;
    info.urlCache = cacheMs;
    return info;
  }
  template <typename Values>
  static double median(Values values) {
    if (values.isEmpty())
      return 1e9;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }
  static QVector<int> latencies(const std::vector<LiveRig::Tick>& ticks) {
    QVector<int> found;
    for (const LiveRig::Tick& tick : ticks)
      found.append(tick.latencyMs);
    return found;
  }
  static int freshPictures(const std::vector<LiveRig::Tick>& ticks) {
    int fresh = 0;
    for (std::size_t i = 1; i < ticks.size(); ++i)
      fresh += ticks[i].number != ticks[i - 1].number ? 1 : 0;
    return fresh;
  }

 private slots:
  void pictureAndSoundInStep_data() {
    QTest::addColumn<int>("mostLatencyMs");
    for (const char* kind : {"udp", "multicast", "srt", "http", "rtmp", "rtsp"})
      QTest::newRow(kind) << kLiveMs;
    QTest::newRow("hls") << 15'000;
  }
  void pictureAndSoundInStep() {
    QFETCH(int, mostLatencyMs);
    const auto place = makePlace(QTest::currentDataTag());
    place->start();
    LiveRig rig(record(place->url()));
    QVERIFY(rig.waitForFresh(mostLatencyMs, 20'000) >= 0);
    // The clock learns what the way is like.
    QTest::qWait(4500);
    const auto ticks = rig.next(100);
    const auto beeps = beepsAfterFlashes(ticks);
    const SourceFigures figures = rig->figures();
    qInfo(
        "%s: latency %.0f ms with a cache of %d, beep %.0f ms after the flash, %d of %d pictures fresh, %lld "
        "jumps",
        QTest::currentDataTag(), median(latencies(ticks)), kCacheMs, median(beeps), freshPictures(ticks),
        static_cast<int>(ticks.size()), figures.live.stampJumps);
    QVERIFY(median(latencies(ticks)) <= mostLatencyMs);
    QVERIFY(freshPictures(ticks) > static_cast<int>(ticks.size()) * 3 / 4);
    QVERIFY(beeps.size() >= 2);
    QVERIFY2(std::abs(median(beeps)) <= 40, QByteArray::number(median(beeps)));
    QCOMPARE(rig.state(), int(Playing));
    QTRY_VERIFY(rig.rate() > 15);
    QVERIFY(figures.live.isLive);
    QCOMPARE(figures.live.connections, qint64(1));
    QVERIFY(figures.live.latencyMs > 0);
  }

  void picturesWaitCoded_data() {
    QTest::addColumn<QString>("encoding");
    QTest::newRow("udp with b-frames") << "h264-bframes";
    QTest::newRow("rtsp") << "h264";
  }
  void picturesWaitCoded() {
    constexpr int kLongCacheMs = 1200;
    constexpr int kDecodedMs = 600;  // 300 is what is aimed at
    QFETCH(QString, encoding);
    std::unique_ptr<StreamPlace> place;
    LiveSender sender;
    QString url;
    if (QByteArray(QTest::currentDataTag()) == "rtsp") {
      place = makePlace("rtsp");
      place->start();
      url = place->url();
    } else {
      const int port = freeUdpPort();
      sender.send(toUdp(port), QStringLiteral("320x180"), 25, encoding);
      url = QStringLiteral("udp://127.0.0.1:%1").arg(port);
    }
    LiveRig rig(record(url, kLongCacheMs));
    QVERIFY(rig.waitForFresh(kLongCacheMs + 1500, 20'000) >= 0);
    // The hold grows at first.
    QTest::qWait(6000);
    const auto ticks = rig.next(100);
    const auto beeps = beepsAfterFlashes(ticks);
    const SourceFigures figures = rig->figures();
    qInfo("%s: %lld pictures wait decoded, latency %.0f ms, beep %.0f ms after the flash, %d of %d fresh",
          QTest::currentDataTag(), figures.framesQueued, median(latencies(ticks)), median(beeps),
          freshPictures(ticks), static_cast<int>(ticks.size()));
    QVERIFY(figures.framesQueued * 40 <= kDecodedMs);
    QVERIFY(median(latencies(ticks)) > kLongCacheMs - 500);
    QVERIFY(freshPictures(ticks) > static_cast<int>(ticks.size()) * 3 / 4);
    QVERIFY2(std::abs(median(beeps)) <= 40, QByteArray::number(median(beeps)));
    QCOMPARE(rig.state(), int(Playing));
    QCOMPARE(figures.live.connections, qint64(1));
  }

  void aPublisherThatWasKilledIsShownAgain_data() {
    QTest::addColumn<bool>("unused");
    for (const char* kind : {"udp", "srt", "http", "rtmp", "rtsp"})
      QTest::newRow(kind) << true;
  }
  void aPublisherThatWasKilledIsShownAgain() {
    const auto place = makePlace(QTest::currentDataTag());
    place->start();
    LiveRig rig(record(place->url()));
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
    LiveRig rig(record(place.url()));
    QVERIFY(rig.waitForFresh(kLiveMs) >= 0);
    place.publisher().stop();
    QTRY_VERIFY_WITH_TIMEOUT(rig.rate() == 0 || rig.state() == Error, 10'000);
    // What is queued is shown first.
    QTRY_COMPARE(freshPictures(rig.next(10)), 0);
    QVERIFY(rig.next(2).back().number >= 0);
    place.publish();
    QVERIFY(rig.waitForFresh(kLiveMs) >= 0);
  }

  void lossAndJitterCostSinglePictures() {
    const int from = freeUdpPort();
    const int to = freeUdpPort();
    LiveSender network;
    network.relay(from, to, 2, 60);
    LiveSender sender;
    sender.send(mpegTs(QStringLiteral("udp://127.0.0.1:%1?pkt_size=1316").arg(from)));
    LiveRig rig(record(QStringLiteral("udp://@127.0.0.1:%1").arg(to)));
    QVERIFY(rig.waitForFresh(kLiveMs) >= 0);
    QTest::qWait(4500);
    const auto ticks = rig.next(200);
    qInfo("loss: latency %.0f ms, beep %.0f ms after the flash, %d of %d pictures fresh",
          median(latencies(ticks)), median(beepsAfterFlashes(ticks)), freshPictures(ticks),
          static_cast<int>(ticks.size()));
    QVERIFY(freshPictures(ticks) > static_cast<int>(ticks.size()) * 3 / 4);
    QCOMPARE(rig->figures().live.connections, qint64(1));
    QVERIFY(std::abs(median(beepsAfterFlashes(ticks))) <= 40);
  }

  void stopAndPlayConnectAnewAndKeepThePicture() {
    HttpPlace place;
    place.start();
    LiveRig rig(record(place.url()));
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

  void pauseKeepsThePictureAndTheConnection() {
    UdpPlace place;
    place.start();
    LiveRig rig(record(place.url()));
    QVERIFY(rig.waitForFresh(kLiveMs) >= 0);
    rig->pause();
    QTRY_COMPARE(rig.state(), int(Paused));
    QVERIFY(freshPictures(rig.next(20)) <= 1);
    rig->play();
    QVERIFY(rig.waitForFresh(kLiveMs) >= 0);
    QCOMPARE(rig->figures().live.connections, qint64(1));
  }

  void aServerThatAnswersLateIsGivenTime() {
    QTcpServer slow;
    QVERIFY(slow.listen(QHostAddress::LocalHost));
    LiveRig rig(record(QStringLiteral("http://127.0.0.1:%1/live").arg(slow.serverPort())));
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

  void aServerThatRefusesIsTriedAgain() {
    const int port = freeTcpPort();
    WarningKeeper warnings;
    LiveRig rig(record(QStringLiteral("http://user:secret@127.0.0.1:%1/live?token=abc").arg(port)));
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
    LiveRig rig(record("nothing"));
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

  void wrongAddressesAreErrors_data() {
    QTest::addColumn<QString>("url");
    for (const char* url :
         {"nothing", "gopher://x", "udp://@127.0.0.1", "http://", "rtmp:///live", "", "://", "udp://:99999"})
      QTest::newRow(url) << QString(url);
  }
  void wrongAddressesAreErrors() {
    QFETCH(QString, url);
    LiveRig rig(record(url));
    QTRY_COMPARE(rig.state(), int(Error));
    QVERIFY(!rig.reason().isEmpty());
    QCOMPARE(rig.next(2).back().number, -1);
  }

  void noiseIsNoStream() {
    const int port = freeUdpPort();
    LiveRig rig(record(QStringLiteral("udp://127.0.0.1:%1").arg(port)));
    QUdpSocket socket;
    std::minstd_rand random(7);
    for (int packet = 0; packet < 400; ++packet) {
      QByteArray bytes(1316, 0);
      for (char& byte : bytes)
        byte = static_cast<char>(random());
      socket.writeDatagram(bytes, QHostAddress(QHostAddress::LocalHost), static_cast<quint16>(port));
      if (packet % 20 == 0)
        QTest::qWait(20);
    }
    QCOMPARE(rig.next(5).back().number, -1);
  }

  void aFileIsAFilm() {
    tagKorviaShowSourceInfo info =
        record(QUrl::fromLocalFile(QStringLiteral(MEDIA_DIR "/clip25.mp4")).toString());
    LiveRig rig(info);
    QTRY_COMPARE(rig.state(), int(Playing));
    QVERIFY(!rig->figures().live.isLive);
    QTRY_VERIFY(rig.next(2).back().number > 2);
  }

  void aFileOnAServerPlaysAtItsOwnPace() {
    const int port = freeTcpPort();
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start("python3", {"-m", "http.server", "--bind", "127.0.0.1", "--directory", MEDIA_DIR,
                             QString::number(port)});
    LiveRig rig(record(QStringLiteral("http://127.0.0.1:%1/long.ts").arg(port)));
    QTRY_COMPARE_WITH_TIMEOUT(rig.state(), int(Playing), 10'000);
    QTRY_VERIFY(rig.next(2).back().number > 2);
    const auto ticks = rig.next(50);
    const int passed = ticks.back().number - ticks.front().number;
    QVERIFY2(std::abs(passed - static_cast<int>(ticks.size())) < 15, QByteArray::number(passed));
    server.kill();
    server.waitForFinished();
  }

  void aPublisherThatDiesAgainAndAgainLeavesNothingBehind() {
    HttpPlace place;
    WarningKeeper warnings;
    LiveRig rig(record(place.url()));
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
      lines += line.contains("live source") ? 1 : 0;
    QVERIFY2(lines <= 3, QByteArray::number(lines));
  }
};

QTEST_GUILESS_MAIN(StreamSourceTest)
#include "tst_stream_source.moc"
