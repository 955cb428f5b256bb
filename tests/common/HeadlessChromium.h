// A page of headless Chromium for the tests of the web pages: the browser started on one address
// with a profile of its own, and its page driven over the DevTools WebSocket.
#pragma once
#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWebSocket>

namespace chromium {

// The browser's program, or empty when it is not installed (the test skips then).
inline QString program() { return QStandardPaths::findExecutable(QStringLiteral("chromium")); }

// One page, driven over its DevTools WebSocket.
class DevTools {
 public:
  bool connectTo(const QUrl& url) {
    QObject::connect(&ws_, &QWebSocket::textMessageReceived, [this](const QString& t) {
      const QJsonObject o = QJsonDocument::fromJson(t.toUtf8()).object();
      if (o.contains(QStringLiteral("id"))) replies_[o[QStringLiteral("id")].toInt()] = o;
    });
    ws_.open(url);
    return QTest::qWaitFor([this] { return ws_.state() == QAbstractSocket::ConnectedState; }, 10000);
  }
  QJsonObject call(const QString& method, const QJsonObject& params = {}) {
    const int id = ++next_;
    QJsonObject m{{QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
    ws_.sendTextMessage(QString::fromUtf8(QJsonDocument(m).toJson(QJsonDocument::Compact)));
    QTest::qWaitFor([&] { return replies_.contains(id); }, 10000);
    return replies_.take(id);
  }
  // The value of a JavaScript expression in the page.
  QJsonValue eval(const QString& expression) {
    const QJsonObject r = call(QStringLiteral("Runtime.evaluate"),
                               {{QStringLiteral("expression"), expression}, {QStringLiteral("returnByValue"), true}});
    return r[QStringLiteral("result")][QStringLiteral("result")][QStringLiteral("value")];
  }
  QImage screenshot() {
    const QJsonObject r = call(QStringLiteral("Page.captureScreenshot"), {{QStringLiteral("format"), QStringLiteral("png")}});
    return QImage::fromData(QByteArray::fromBase64(r[QStringLiteral("result")][QStringLiteral("data")].toString().toLatin1()));
  }

 private:
  QWebSocket ws_;
  QHash<int, QJsonObject> replies_;
  int next_ = 0;
};

// The browser itself: started headless on url in a window of that size, with its profile in
// profileDir; page() is the DevTools address of the page that opened url's server.
class Browser {
 public:
  ~Browser() { stop(); }
  // False with why set when the browser did not start or name its page in time.
  bool start(const QString& url, const QString& profileDir, QSize window, const QStringList& extra, QString* why) {
    QStringList args{QStringLiteral("--headless"),
                     QStringLiteral("--disable-gpu"),
                     QStringLiteral("--no-first-run"),
                     QStringLiteral("--disable-background-networking"),
                     QStringLiteral("--disable-component-update"),
                     QStringLiteral("--disable-sync"),
                     QStringLiteral("--user-data-dir=") + profileDir,
                     QStringLiteral("--remote-debugging-address=127.0.0.1"),
                     QStringLiteral("--remote-debugging-port=0"),
                     QStringLiteral("--window-size=%1,%2").arg(window.width()).arg(window.height())};
    args << extra << url;
    if (geteuid() == 0) args.prepend(QStringLiteral("--no-sandbox"));  // Chromium refuses root otherwise
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.start(program(), args);
    if (!process_.waitForStarted(10000)) return fail(why, QStringLiteral("chromium did not start"));
    // Chromium names its DevTools port in its profile folder once it listens.
    QFile portFile(profileDir + QStringLiteral("/DevToolsActivePort"));
    if (!QTest::qWaitFor([&] { return portFile.size() > 0; }, 30000) || !portFile.open(QIODevice::ReadOnly))
      return fail(why, QStringLiteral("chromium named no DevTools port"));
    const int devPort = QString::fromLatin1(portFile.readLine()).trimmed().toInt();
    if (devPort <= 0) return fail(why, QStringLiteral("chromium named no DevTools port"));
    // The page's own DevTools address, from Chromium's target list.
    QNetworkAccessManager net;
    const bool found = QTest::qWaitFor(
        [&] {
          QNetworkReply* r = net.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/json/list").arg(devPort))));
          QTest::qWaitFor([r] { return r->isFinished(); }, 5000);
          for (const QJsonValue& t : QJsonDocument::fromJson(r->readAll()).array())
            if (t[QStringLiteral("type")] == QStringLiteral("page") &&
                t[QStringLiteral("url")].toString().startsWith(QStringLiteral("http://127.0.0.1")))
              page_ = QUrl(t[QStringLiteral("webSocketDebuggerUrl")].toString());
          r->deleteLater();
          return page_.isValid();
        },
        20000);
    return found || fail(why, QStringLiteral("chromium listed no page of the server"));
  }
  QUrl page() const { return page_; }
  void stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(5000);
  }

 private:
  static bool fail(QString* why, const QString& text) {
    if (why) *why = text;
    return false;
  }
  QProcess process_;
  QUrl page_;
};

}  // namespace chromium
