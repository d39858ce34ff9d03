// What a log line may tell of a URL.
#include <QtTest>

#include "trace/SecretMask.h"

class SecretMaskTest : public QObject {
  Q_OBJECT
 private slots:
  void masks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char* name, const char* text, const char* expected) {
      QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(expected);
    };
    row("plain text", "no secret here", "no secret here");
    row("drive path", "d:\\records\\vod\\0\\", "d:\\records\\vod\\0\\");
    row("rtmp key", "rtmp://192.168.0.1/live/stream_0", "rtmp://192.168.0.1/live/***");
    row("rtmps key", "rtmps://a.example:443/app/abcd-1234", "rtmps://a.example:443/app/***");
    row("upper case scheme", "RTMP://host/live/key", "RTMP://host/live/***");
    row("rtmp with one part", "rtmp://host/key", "rtmp://host/***");
    row("rtmp with a closing slash", "rtmp://host/live/key/", "rtmp://host/live/***/");
    row("rtmp without a path", "rtmp://host", "rtmp://host");
    row("rtmp with an empty path", "rtmp://host/", "rtmp://host/");
    row("rtmp with a query", "rtmp://host/live/key?auth=abc&x=1", "rtmp://host/live/***?auth=***&x=1");
    row("slash in a query", "rtmp://host/live/key?x=a/b", "rtmp://host/live/***?x=a/b");
    row("rtmp with options", "rtmp://host/live/a playpath=abc live=1",
        "rtmp://host/live/*** playpath=*** live=1");
    row("in a sentence", "failed to reach \"rtmp://h/live/k\" : timed out",
        "failed to reach \"rtmp://h/live/***\" : timed out");
    row("two in one text", "rtmp://a/b/c rtmp://d/e/f", "rtmp://a/b/*** rtmp://d/e/***");
    row("srt stream id", "srt://host:9000?mode=caller&streamid=abc&passphrase=pw",
        "srt://host:9000?mode=caller&streamid=***&passphrase=***");
    row("srt access control id", "srt://host:9000?streamid=#!::r=abc,m=publish&latency=20",
        "srt://host:9000?streamid=***&latency=20");
    row("srt path like a key", "srt://host:9000/a1b2c3d4e5f6g7", "srt://host:9000/***");
    row("srt path like a word", "srt://host:9000/studio", "srt://host:9000/studio");
    row("user and password", "rtsp://admin:secret@10.0.0.7:554/stream1", "rtsp://***@10.0.0.7:554/stream1");
    row("user alone", "http://me@host/a.m3u8", "http://***@host/a.m3u8");
    row("at sign in a password", "http://me:p@ss@host/a", "http://***@host/a");
    row("slash in a password", "http://me:p/ss@host/a", "http://***@host/a");
    row("at sign in a path", "http://host:80/@name/a", "http://host:80/@name/a");
    row("ipv6 host", "http://[::1]:80/@name", "http://[::1]:80/@name");
    row("multicast listener", "udp://@234.0.0.1:8000", "udp://@234.0.0.1:8000");
    row("http path stays", "http://host/live/stream_0", "http://host/live/stream_0");
    row("http token", "https://host/a.m3u8?token=abc&page=2", "https://host/a.m3u8?token=***&page=2");
    row("compound names", "https://h/a?access_token=1&wsSecret=2&auth_key=3&Signature=4&keyframe=5",
        "https://h/a?access_token=***&wsSecret=***&auth_key=***&Signature=***&keyframe=5");
    row("encoded name", "https://h/a?%74oken=abc", "https://h/a?%74oken=***");
    row("key", "https://h/a?key=abc", "https://h/a?key=***");
    row("empty value", "https://h/a?key=&b=1", "https://h/a?key=***&b=1");
    row("no url", "://", "://");
  }

  void masks() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(korvia::maskSecrets(text), expected);
    QCOMPARE(korvia::maskSecrets(expected), expected);
  }
};

QTEST_APPLESS_MAIN(SecretMaskTest)
#include "tst_secret_mask.moc"
