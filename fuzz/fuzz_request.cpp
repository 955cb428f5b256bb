// libFuzzer target for the local server's screening of request heads: any bytes give a head in one
// of its states, and the rules let a request through only when it is complete, names its host,
// and (when a key is set) presents exactly that key.
#include <cstddef>
#include <cstdint>

#include "remote/RemoteRequest.h"

// The limits as docs/remote.md gives them, written here so that a raised constant is caught.
constexpr int kDocumentedHeadBytes = 8 * 1024, kDocumentedBodyBytes = 4 * 1024;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const remote::RequestHead h = remote::parseHead(bytes, remote::kMaxHeadBytes);
  using S = remote::RequestHead::State;
  if (h.state == S::Complete && (h.headBytes > bytes.size() || h.headBytes > kDocumentedHeadBytes)) __builtin_trap();
  if (h.state == S::Incomplete && bytes.size() >= kDocumentedHeadBytes) __builtin_trap();
  const QString key = QStringLiteral("k3yK3yk3yK3yk3yK3yk3yK");
  for (const QString& k : {QString(), key}) {
    const remote::Verdict v = remote::judge(h, k, remote::kMaxBodyBytes);
    if (v.status == 0) {
      if (h.state != S::Complete || h.header("host").isEmpty()) __builtin_trap();
      if (!k.isEmpty() && remote::presentedKey(h) != k) __builtin_trap();
      if (!h.isWebSocketUpgrade() && (h.contentLength > kDocumentedBodyBytes || h.chunked)) __builtin_trap();
    } else if (v.status < 400 || v.status > 499 || v.reason.isEmpty()) {
      __builtin_trap();
    }
  }
  return 0;
}
