// Pushes into a real server that is away, comes back, freezes or does not answer.
#include "../PacketRig.h"
#include "StreamRig.h"
#include "engine/output/stream/PushTarget.h"
#include "support/LogLines.h"
#include "support/VideoJudge.h"

using namespace korvia;
using namespace korvia::test;

class PushTargetTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir folder_;

  static PushSettings settingsFor(const QString& url) {
    PushSettings settings;
    settings.url = url;
    settings.retry.firstMs = 300;
    settings.retry.longestMs = 600;
    settings.retry.stallMs = 1000;
    return settings;
  }
  VideoVerdict look(const QString& url, const QString& suffix = "flv") const {
    const QString fileName = storeSecond(url, folder_, suffix);
    return fileName.isEmpty() ? VideoVerdict() : VideoJudge::judge(fileName);
  }

 private slots:
  void aServerThatIsKilledIsFoundAgain() {
    RtmpServer server;
    QVERIFY(server.start());
    const QString url = server.url("program");
    LiveSlot live({std::make_shared<PushTarget>(settingsFor(url))});
    QVERIFY(live.waitFor(KorviaShowTargetState::Up));
    QCOMPARE(look(url).stream["codec_name"].toString(), QString("h264"));
    QTRY_VERIFY(live.report().bitrate > 100);
    QTRY_VERIFY(live.report().upSeconds >= 1);
    QCOMPARE(live.report().name, QString("RTMP Push - 0"));

    server.kill();
    QVERIFY(live.waitFor(KorviaShowTargetState::Lost));
    QVERIFY(!live.report().reason.isEmpty());
    QVERIFY2(!live.report().reason.contains("127.0.0.1"), qPrintable(live.report().reason));
    QCOMPARE(live.report().upSeconds, 0);
    QVERIFY(live.report().retrySeconds <= 1);
    QCOMPARE(live.slot().report().state, KorviaShowOutputState::Running);
    QVERIFY(server.start());
    QElapsedTimer timer;
    timer.start();
    QVERIFY(live.waitFor(KorviaShowTargetState::Up));
    QVERIFY2(timer.elapsed() < 2500, qPrintable(QString::number(timer.elapsed())));
    const VideoVerdict verdict = look(url);
    QVERIFY(verdict.frames >= 20);
    QVERIFY(!verdict.pts.isEmpty() && verdict.keyFrames.value(0, -1) == 0);
  }

  void aServerThatReturnsIsNotKeptWaiting_data() {
    QTest::addColumn<bool>("frozen");
    QTest::newRow("killed") << false;
    QTest::newRow("frozen") << true;
  }
  void aServerThatReturnsIsNotKeptWaiting() {
    QFETCH(bool, frozen);
    RtmpServer server;
    QVERIFY(server.start());
    PushSettings settings = settingsFor(server.url("program"));
    settings.retry.firstMs = 60'000;
    settings.retry.longestMs = 60'000;
    LiveSlot live({std::make_shared<PushTarget>(settings)}, 4000);
    QVERIFY(live.waitFor(KorviaShowTargetState::Up));
    if (frozen)
      server.freeze();
    else
      server.kill();
    QVERIFY(live.waitFor(KorviaShowTargetState::Lost));
    QVERIFY(live.report().retrySeconds > 30);
    // The server is away for longer than the probe takes to notice it.
    QVERIFY(!live.waitFor(KorviaShowTargetState::Up, 2000));
    if (frozen)
      server.thaw();
    else
      QVERIFY(server.start());
    QVERIFY(live.waitFor(KorviaShowTargetState::Up, 3000));
  }

  void aServerThatRefusesTheStreamIsLeftToTheWaits() {
    // It takes the connection and the greeting, and hangs up.
    QTcpServer server;
    int connections = 0;
    connect(&server, &QTcpServer::newConnection, &server, [&] {
      ++connections;
      QTcpSocket* socket = server.nextPendingConnection();
      connect(socket, &QTcpSocket::readyRead, socket, [socket] {
        socket->write("\x03");
        socket->disconnectFromHost();
      });
    });
    QVERIFY(server.listen(QHostAddress::LocalHost));
    PushSettings settings = settingsFor(QString("rtmp://127.0.0.1:%1/live/program").arg(server.serverPort()));
    settings.retry.firstMs = 60'000;
    settings.retry.longestMs = 60'000;
    LiveSlot live({std::make_shared<PushTarget>(settings)});
    QVERIFY(live.waitFor(KorviaShowTargetState::Lost));
    QTRY_COMPARE(connections, 3);  // the push, the probe, and the try that it causes
    QVERIFY(!QTest::qWaitFor([&] { return connections > 3; }, 2500));
  }

  void aServerThatTakesOneConnectionIsProbedOnce() {
    // As ffmpeg does that waits for a stream: it ends with its first connection.
    const int port = freePort();
    PushSettings settings = settingsFor(QString("rtmp://127.0.0.1:%1/live/program").arg(port));
    settings.retry.firstMs = 60'000;
    settings.retry.longestMs = 60'000;
    LiveSlot live({std::make_shared<PushTarget>(settings)});
    QVERIFY(live.waitFor(KorviaShowTargetState::Lost));
    const auto listenOnce = [port](int timeoutMs) {
      QTcpServer server;
      return server.listen(QHostAddress::LocalHost, static_cast<quint16>(port)) &&
             server.waitForNewConnection(timeoutMs);
    };
    // It was away for more than a call of the probe.
    QTest::qWait(2500);
    QVERIFY(listenOnce(3000));
    // Waits last three quarters of a minute at least.
    QTRY_VERIFY(live.report().retrySeconds > 35);
    QTest::qWait(2500);
    QVERIFY(!listenOnce(3000));
  }

  void stampsBeginAt0AfterAReconnect() {
    // This server ends after some frames, and tells their stamps as they came.
    const QString url = QString("rtmp://127.0.0.1:%1/live/program").arg(freePort());
    LiveSlot live({std::make_shared<PushTarget>(settingsFor(url))});
    for (int i = 0; i < 2; ++i) {
      const QString fileName = folder_.filePath(QString("stamps%1.flv").arg(i));
      QProcess server;
      server.start("ffmpeg", {"-v", "error", "-listen", "1", "-i", url, "-frames:v", "30", "-c", "copy",
                              "-copyts", "-y", fileName});
      QVERIFY(server.waitForFinished(15'000));
      const VideoVerdict verdict = VideoJudge::judge(fileName);
      QVERIFY(verdict.frames >= 25);
      QCOMPARE(verdict.keyFrames.value(0, -1), 0);
      QVERIFY2(verdict.pts[0] < 0.1, qPrintable(QString::number(verdict.pts[0])));
    }
  }

  void aFrozenServerIsGivenUpAndNobodyElseNotices() {
    RtmpServer server;
    QVERIFY(server.start());
    const auto notes = std::make_shared<WriterNotes>();
    const auto other = std::make_shared<Target>(TargetSettings{QStringLiteral("the other")},
                                                std::make_unique<MemoryWriter>(notes));
    LiveSlot live({std::make_shared<PushTarget>(settingsFor(server.url("program"))), other}, 4000);
    QVERIFY(live.waitFor(KorviaShowTargetState::Up));
    server.freeze();
    QVERIFY(live.waitFor(KorviaShowTargetState::Lost, 6000));
    QCOMPARE(live.report().reason, QString("the server takes no data"));
    server.thaw();
    QVERIFY(live.waitFor(KorviaShowTargetState::Up));
    live.stop();
    live.slot().finish();
    QVERIFY(live.slot().waitFinished(5000));
    QCOMPARE(other->figures().framesDropped, qint64(0));
    QCOMPARE(live.slot().figures().framesDropped, qint64(0));
    QCOMPARE(live.slot().report().state, KorviaShowOutputState::Finished);
  }

  void anEndDoesNotWaitForAFrozenServer() {
    RtmpServer server;
    QVERIFY(server.start());
    const auto push =
        std::make_shared<PushTarget>(PushSettings{TargetKind::Rtmp0, server.url("program"), {}});
    LiveSlot live({push}, 4000);
    QVERIFY(live.waitFor(KorviaShowTargetState::Up));
    server.freeze();
    // The server's end of the connection is full after some time.
    QTRY_VERIFY(push->figures().queuedNs > 500'000'000);
    live.stop();
    live.slot().finish();
    QVERIFY(live.slot().waitFinished(2500));
    QCOMPARE(live.slot().report().state, KorviaShowOutputState::Finished);
  }

  void aServerThatNeverAnswersIsLeftSoon() {
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    LiveSlot live({std::make_shared<PushTarget>(
        settingsFor(QString("rtmp://127.0.0.1:%1/live/program").arg(silent.serverPort())))});
    QVERIFY(live.waitFor(KorviaShowTargetState::Lost));
    QCOMPARE(live.report().reason, QString("the server does not answer"));
    live.stop();
    QElapsedTimer timer;
    timer.start();
    live.slot().finish();
    QVERIFY(live.slot().waitFinished(2500));
    QVERIFY(timer.elapsed() < 2500);
  }

  void aListenerOfSrtGetsTransportStream() {
    const QString url = QString("srt://127.0.0.1:%1").arg(freePort());
    const QString fileName = folder_.filePath("srt.ts");
    LiveSlot live({std::make_shared<PushTarget>(settingsFor(url))});
    QVERIFY(live.waitFor(KorviaShowTargetState::Lost));  // nobody listens yet
    QProcess listener;
    listener.start("ffmpeg",
                   {"-v", "error", "-i", url + "?mode=listener", "-t", "1", "-c", "copy", "-y", fileName});
    QVERIFY(live.waitFor(KorviaShowTargetState::Up));
    QVERIFY(listener.waitForFinished(10'000));
    QVERIFY(VideoJudge::judge(fileName).frames >= 20);
    QVERIFY(live.waitFor(KorviaShowTargetState::Lost));  // the listener is gone
  }

  void anAddressThatIsNoPushFails_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("reason");
    QTest::newRow("scheme") << "http://127.0.0.1/live/x"
                            << "the address is not one of rtmp, rtmps or srt";
    QTest::newRow("empty") << ""
                           << "the address is not one of rtmp, rtmps or srt";
    QTest::newRow("no stream") << "rtmp://127.0.0.1/live"
                               << "the address is not complete";
    QTest::newRow("no host") << "rtmp:///live/x"
                             << "the address is not complete";
  }
  void anAddressThatIsNoPushFails() {
    QFETCH(QString, url);
    QFETCH(QString, reason);
    PushTarget target(settingsFor(url));
    QVERIFY(target.waitFinished(5000));
    QCOMPARE(target.figures().state, TargetState::Failed);
    QCOMPARE(target.figures().reason, reason);
  }

  void keysAndPasswordsStayOutOfTheLog() {
    const LogLines log;
    const int port = freePort();
    tagKorviaShowTargetReport report;
    bool lost = false;
    {
      LiveSlot live({std::make_shared<PushTarget>(
          settingsFor(QString("rtmp://user:geheim@127.0.0.1:%1/live/k3y-0f-the-stream").arg(port)))});
      lost = live.waitFor(KorviaShowTargetState::Lost);
      report = live.report();
    }
    QVERIFY(lost);
    for (const char* secret : {"geheim", "k3y-0f"}) {
      QCOMPARE(LogLines::count(secret), 0);
      QVERIFY(!report.reason.contains(secret));
    }
    QCOMPARE(LogLines::count("RTMP Push - 0 is lost : the server cannot be reached"), 1);
  }

  void theOwnServerIsFoundOnThePortThatItTook() {
    RtmpServer server;
    QVERIFY(server.start());
    OutputRequest request;
    request.slot = OutputSlotStream;
    request.income.port = QUrl(server.url("program")).port();
    tagKorviaShowOutputItem& item = request.param.items[OutputSlotStream];
    QVERIFY(!PushTarget::createLocal(request));
    item.rtmpLocalEnable = 1;
    LiveSlot live({std::shared_ptr<Target>(PushTarget::createLocal(request))});
    QVERIFY(live.waitFor(KorviaShowTargetState::Up));
    QCOMPARE(live.report().name, QString("RTMP Local"));
    QVERIFY(look(server.url("output_0")).frames >= 20);
  }

  void secretOfTheOwnServerIsNoPartOfTheNameAndNeverTold() {
    RtmpServer server;
    QVERIFY(server.start());
    OutputRequest request;
    request.slot = OutputSlotStream;
    tagKorviaShowOutputItem& item = request.param.items[OutputSlotStream];
    item.rtmpLocalPath = "/output_0";
    item.rtmpLocalEnable = 1;
    request.income = {QUrl(server.url("program")).port(), "s3cr3tOfTheShow"};
    const LogLines log;
    LiveSlot live({std::shared_ptr<Target>(PushTarget::createLocal(request))});
    QVERIFY(live.waitFor(KorviaShowTargetState::Up));
    QVERIFY(look(server.url("output_0")).frames >= 20);
    server.kill();
    QVERIFY(live.waitFor(KorviaShowTargetState::Lost, 20'000));
    QVERIFY(!live.report().reason.contains("s3cr3t"));
    QVERIFY(LogLines::count("RTMP Local") > 0);
    QCOMPARE(LogLines::count("s3cr3t"), 0);
  }

  void theOwnServerTakesThePathOfTheSettings() {
    qputenv("KORVIA_RTMP_PORT", "4711");
    QCOMPARE(PushTarget::localUrl("/output_0", {0, {}}), QString("rtmp://127.0.0.1:4711/live/output_0"));
    // The wanted port was taken by somebody else.
    QCOMPARE(PushTarget::localUrl("/output_0", {4712, {}}), QString("rtmp://127.0.0.1:4712/live/output_0"));
    // The server listens on the loopback beside any other address.
    qputenv("KORVIA_LISTEN", "127.0.0.2");
    QCOMPARE(PushTarget::localUrl("/output_0", {0, {}}), QString("rtmp://127.0.0.1:4711/live/output_0"));
    qunsetenv("KORVIA_LISTEN");
    QCOMPARE(PushTarget::localUrl("/output_0", {4712, "abc"}),
             QString("rtmp://127.0.0.1:4712/live/output_0?secret=abc"));
    QCOMPARE(PushTarget::localUrl("/output_0?a=b&secret=x", {4712, "abc"}),
             QString("rtmp://127.0.0.1:4712/live/output_0?secret=abc&a=b&secret=x"));
    qunsetenv("KORVIA_RTMP_PORT");
    QCOMPARE(PushTarget::localUrl("output_0", {0, {}}), QString("rtmp://127.0.0.1:1935/live/output_0"));
  }
};

QTEST_GUILESS_MAIN(PushTargetTest)
#include "tst_push_target.moc"
