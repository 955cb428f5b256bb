// Failure numbers of the run-time library with their Japanese descriptions.
#include "RtError.h"

// Turns failure numbers into described errors, and the state of a Qt file into such a number.
// rtRaise throws an RtException, whose constructor takes its text from rtError and so from this
// table. rtFromFile only returns a number and throws nothing; raising or reporting it is left to
// the caller.
QString rtDescription(int number) {
  switch (number) {
    case 3: return QStringLiteral("Return に対応する GoSub がありません。");
    case 5: return QStringLiteral("プロシージャの呼び出し、または引数が不正です。");
    case 6: return QStringLiteral("オーバーフローしました。");
    case 7: return QStringLiteral("メモリが不足しています。");
    case 9: return QStringLiteral("インデックスが有効範囲にありません。");
    case 11: return QStringLiteral("0 で除算しました。");
    case 13: return QStringLiteral("型が一致しません。");
    case 28: return QStringLiteral("スタック領域が不足しています。");
    case 51: return QStringLiteral("内部エラーです。");
    case 52: return QStringLiteral("ファイル名または番号が不正です。");
    case 53: return QStringLiteral("ファイルが見つかりません。");
    case 54: return QStringLiteral("ファイル モードが不正です。");
    case 55: return QStringLiteral("ファイルは既に開かれています。");
    case 57: return QStringLiteral("デバイス I/O エラーです。");
    case 58: return QStringLiteral("既に同名のファイルが存在しています。");
    case 61: return QStringLiteral("ディスクの空き容量が不足しています。");
    case 62: return QStringLiteral("ファイルにこれ以上データがありません。");
    case 67: return QStringLiteral("ファイルが多すぎます。");
    case 68: return QStringLiteral("デバイスが準備されていません。");
    case 70: return QStringLiteral("書き込みできません。");
    case 71: return QStringLiteral("ディスクが準備されていません。");
    case 75: return QStringLiteral("パス名が無効です。");
    case 76: return QStringLiteral("パスが見つかりません。");
    case 380: return QStringLiteral("プロパティの値が不正です。");
    case 481: return QStringLiteral("ピクチャが不正です。");
    // Every value of the rt enum has a case above; a number without one still gets this general
    // text, so Description is not left empty.
    default: return QStringLiteral("アプリケーション定義またはオブジェクト定義のエラーです。");
  }
}

RtError rtError(int number) { return RtError{number, rtDescription(number)}; }

void rtRaise(int number) { throw RtException(number); }

int rtFromFile(const QFileDevice& file, bool forWrite) {
  switch (file.error()) {
    // Qt recorded no error although the caller asks about a failure: for a read that is taken as
    // the end of the data (62), for a write as a device error (57).
    case QFileDevice::NoError: return forWrite ? rt::DeviceIo : rt::PastEndOfFile;
    case QFileDevice::OpenError: {
      // Tell a missing file from a missing folder or a refused access.
      const QString name = file.fileName();
      // A file object without a name is a bad name (52), not an access failure (75).
      if (name.isEmpty()) return rt::BadFileName;
      return rt::PathFileAccess;
    }
    // The same refusal has two numbers: 70 for a write, 75 otherwise.
    case QFileDevice::PermissionsError: return forWrite ? rt::PermissionDenied : rt::PathFileAccess;
    case QFileDevice::ResourceError: return forWrite ? rt::DiskFull : rt::DeviceIo;
    case QFileDevice::ReadError: return rt::DeviceIo;
    // Gives 61 whatever forWrite says, since the error itself already tells that a write failed.
    case QFileDevice::WriteError: return rt::DiskFull;
    case QFileDevice::AbortError:
    case QFileDevice::TimeOutError: return rt::DeviceIo;
    // Takes the remaining Qt errors, such as RenameError or CopyError.
    default: return rt::PathFileAccess;
  }
}
