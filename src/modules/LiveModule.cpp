// The live module: the realtime feed's HTTP requests and the gpsd connection on Qt Network.
#include "platform/LiveModule.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTcpSocket>

#include "live/LiveNet.h"

namespace {
// Turns a Qt error code into the message the user sees. Timeout and cancellation share a text
// because a transfer timeout can end the reply with OperationCanceledError; a code without its own
// case is shown as its number.
QString networkError(QNetworkReply::NetworkError e) {
  switch (e) {
    case QNetworkReply::ConnectionRefusedError:
      return QCoreApplication::translate("live", "接続を拒否されました");
    case QNetworkReply::RemoteHostClosedError:
      return QCoreApplication::translate("live", "相手が接続を切りました");
    case QNetworkReply::HostNotFoundError:
      return QCoreApplication::translate("live", "サーバーが見つかりません");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
      return QCoreApplication::translate("live", "時間内に応答がありません");
    case QNetworkReply::SslHandshakeFailedError:
      return QCoreApplication::translate("live", "HTTPS の接続を確立できません (証明書を確認してください)");
    case QNetworkReply::TooManyRedirectsError:
      return QCoreApplication::translate("live", "転送 (リダイレクト) が多すぎます");
    case QNetworkReply::InsecureRedirectError:
      return QCoreApplication::translate("live", "HTTPS から HTTP への転送は受け付けません");
    case QNetworkReply::ProtocolUnknownError:
      return QCoreApplication::translate("live", "http か https の URL を指定してください");
    default:
      return QCoreApplication::translate("live", "通信できません (エラー %1)").arg(int(e));
  }
}

// Holds at most one HTTP request and one gpsd socket; starting another drops the earlier one
// without calling its callbacks. get() and openGpsd() connect signal handlers and return, and the
// event loop later leads to done, line or failed.
class NetImpl final : public live::Net {
 public:
  ~NetImpl() override {
    // Aborting here makes finished() run while reply_ still exists, so its handler can see the
    // cancellation and skip done.
    cancel();
    closeGpsd();
  }

  void get(const live::HttpRequest& r, std::function<void(const live::HttpReply&)> done) override {
    cancel();
    const QString scheme = r.url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
      // A wrong scheme is answered at once, inside get(), so done must cope with being called
      // before get() returns.
      done({false, 0, {}, networkError(QNetworkReply::ProtocolUnknownError)});
      return;
    }
    QNetworkRequest q(r.url);
    q.setTransferTimeout(r.timeoutMs);
    // Redirects: never to a less safe scheme (Qt's policy), at most maxRedirects, and with a key
    // only to the same host (the key header would go along); each is checked as it comes.
    q.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    q.setMaximumRedirectsAllowed(r.maxRedirects);
    q.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Tarvel"));
    q.setRawHeader("Accept", "application/x-protobuf, application/octet-stream, */*");
    if (!r.keyHeader.isEmpty()) q.setRawHeader(r.keyHeader, r.keyValue);
    QNetworkReply* reply = nam_.get(q);
    reply_ = reply;
    // The handlers run after get() has returned, so the flags they share live on the heap and what
    // they need from r is copied.
    auto tooLarge = std::make_shared<bool>(false);
    const QUrl origin = r.url;
    const bool withKey = !r.keyHeader.isEmpty();
    auto refused = std::make_shared<QString>();
    auto redirects = std::make_shared<int>(0);
    const int maxRedirects = r.maxRedirects;
    // Counted here as well as by Qt, so the message says why.
    QObject::connect(reply, &QNetworkReply::redirected, reply,
                     [reply, origin, withKey, refused, redirects, maxRedirects](const QUrl& to) {
      const bool downgrade = origin.scheme() == QLatin1String("https") && to.scheme() != QLatin1String("https");
      const bool otherHost = to.host().compare(origin.host(), Qt::CaseInsensitive) != 0;
      // With maxRedirects 3, the fourth redirect is refused. The reason is stored before abort(),
      // because the finished() handler that follows takes its message from it.
      if (++*redirects > maxRedirects) {
        *refused = networkError(QNetworkReply::TooManyRedirectsError);
        reply->abort();
      } else if (downgrade || (to.scheme() != QLatin1String("http") && to.scheme() != QLatin1String("https"))) {
        *refused = networkError(QNetworkReply::InsecureRedirectError);
        reply->abort();
      } else if (withKey && otherHost) {
        *refused = QCoreApplication::translate("live", "API キーを付けたまま別のサーバーへ転送されるため中止しました");
        reply->abort();
      }
    });
    const qint64 cap = r.maxBytes;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, cap, tooLarge] {
      const QVariant len = reply->header(QNetworkRequest::ContentLengthHeader);
      // A declared length above the cap ends the transfer early; one equal to it passes. Without
      // the header the variant is invalid, and the downloadProgress handler counts the bytes
      // instead.
      if (len.isValid() && len.toLongLong() > cap) {
        *tooLarge = true;
        reply->abort();
      }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, cap, tooLarge](qint64 got, qint64) {
      if (got > cap) {
        *tooLarge = true;
        reply->abort();
      }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, done, tooLarge, refused, cap] {
      reply->deleteLater();
      if (reply_ != reply) return;  // cancelled: a newer request took its place
      // Cleared before done runs, so that done may start a new get() without its cancel() touching
      // this finished reply.
      reply_ = nullptr;
      live::HttpReply out;
      out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      // The aborts made above also surface as OperationCanceledError, so both flags are tested
      // first; otherwise the user would read the timeout message.
      if (*tooLarge) {
        out.error = QCoreApplication::translate("live", "応答が大きすぎます (%1 バイトまで)").arg(cap);
      } else if (!refused->isEmpty()) {
        out.error = *refused;
      } else if ((reply->error() > QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied) ||
                 (reply->error() != QNetworkReply::NoError && out.status < 200)) {
        // A fault of the connection itself (refused, timed out, redirected too often ...).
        out.error = networkError(reply->error());
      } else if (out.status < 200 || out.status > 299) {
        // A 404 arrives here: Qt reports it as a content error, above the connection range, and
        // its status is not below 200.
        out.error = QCoreApplication::translate("live", "サーバーの応答が HTTP %1 でした").arg(out.status);
      } else {
        // Asks for one byte more than allowed: with a cap of 1000, getting 1001 bytes proves the
        // body too long, and it is dropped rather than passed on cut short.
        out.body = reply->read(cap + 1);
        if (out.body.size() > cap) {
          out.body.clear();
          out.error = QCoreApplication::translate("live", "応答が大きすぎます (%1 バイトまで)").arg(cap);
        } else {
          out.ok = true;
        }
      }
      done(out);
    });
  }

  void cancel() override {
    if (QNetworkReply* r = reply_) {
      // Nulled before abort(), because the finished() handler compares reply_ with its own reply
      // and leaves without calling done when they differ.
      reply_ = nullptr;
      r->abort();
    }
  }

  void openGpsd(const QString& host, quint16 port, std::function<void(const QByteArray&)> line,
                std::function<void(const QString&)> failed) override {
    closeGpsd();
    auto* s = new QTcpSocket();
    gps_ = s;
    // Zero means an unlimited buffer in Qt, so the length of an unfinished line is bounded by the
    // readyRead handler.
    s->setReadBufferSize(0);
    QObject::connect(s, &QTcpSocket::connected, s, [s] { s->write("?WATCH={\"enable\":true,\"json\":true}\n"); });
    // One signal may bring several lines or part of one. Complete lines are handed on, the rest
    // stays buffered, and more than 65536 bytes without a line end closes the connection.
    QObject::connect(s, &QTcpSocket::readyRead, s, [s, line, failed] {
      while (s->canReadLine()) line(s->readLine(64 * 1024 + 1).trimmed());
      if (s->bytesAvailable() > 64 * 1024) {
        s->abort();
        failed(QCoreApplication::translate("live", "gpsd から長すぎる行が届きました"));
      }
    });
    QObject::connect(s, &QTcpSocket::errorOccurred, s, [s, failed](QAbstractSocket::SocketError e) {
      failed(e == QAbstractSocket::ConnectionRefusedError
                 ? QCoreApplication::translate("live", "gpsd に接続できません (起動していますか)")
             : e == QAbstractSocket::RemoteHostClosedError
                 ? QCoreApplication::translate("live", "gpsd が接続を切りました")
                 : QCoreApplication::translate("live", "gpsd との通信に失敗しました: %1").arg(s->errorString()));
    });
    s->connectToHost(host, port);
  }

  void closeGpsd() override {
    if (QTcpSocket* s = gps_) {
      gps_ = nullptr;
      // Handlers go first, so closing reports no failure. deleteLater() keeps the socket alive
      // until control returns to the event loop, as the call may come from its own line or failed
      // callback.
      s->disconnect();
      s->abort();
      s->deleteLater();
    }
  }

 private:
  QNetworkAccessManager nam_;
  QPointer<QNetworkReply> reply_;
  QPointer<QTcpSocket> gps_;
};
}  // namespace

// The caller owns the object; deleting it through Net runs the destructor above.
live::Net* tarvel_live_create_v1() { return new NetImpl(); }
