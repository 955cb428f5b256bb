// Run-time failure numbers and their descriptions, made in one place from file and image errors.
#pragma once
#include <QFileDevice>
#include <QString>
#include <exception>

struct RtError {
  int Number = 0;
  QString Description;
};

// The failure numbers that the program singles out.
namespace rt {
enum : int {
  InvalidCall = 5,
  Overflow = 6,
  OutOfMemory = 7,
  OutOfRange = 9,
  TypeMismatch = 13,
  OutOfStack = 28,
  Internal = 51,
  BadFileName = 52,
  FileNotFound = 53,
  BadFileMode = 54,
  FileAlreadyOpen = 55,
  DeviceIo = 57,
  DiskFull = 61,
  PastEndOfFile = 62,
  TooManyFiles = 67,
  DeviceUnavailable = 68,
  PermissionDenied = 70,
  DiskNotReady = 71,
  PathFileAccess = 75,
  PathNotFound = 76,
  InvalidPropertyValue = 380,
  InvalidPicture = 481,
};
}

// The description of a failure number, worded as the run-time library words it.
QString rtDescription(int number);
RtError rtError(int number);

// A failure raised inside an operation and caught where the operation reports it.
class RtException : public std::exception {
 public:
  explicit RtException(int number) : err_(rtError(number)) {}
  explicit RtException(RtError e) : err_(std::move(e)) {}
  const RtError& error() const { return err_; }
  int number() const { return err_.Number; }
  const char* what() const noexcept override { return "run-time failure"; }

 private:
  RtError err_;
};

[[noreturn]] void rtRaise(int number);
// Maps a failed open, read or write onto the run-time numbers. forWrite tells a write apart
// (a full disk is 61 there).
int rtFromFile(const QFileDevice& file, bool forWrite = false);
