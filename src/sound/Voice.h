// The four operations the announcement desk asks of a speech engine.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Whether an engine is speaking, when it can tell.
enum class SpeechState { Unknown, Speaking, Silent };

class VoiceEngine {
 public:
  virtual ~VoiceEngine() = default;
  // Starts speaking text and returns at once; speech already in progress is cut.
  virtual void Speak(const QString& text) = 0;
  // Ends speech in progress (and a synthesis waiting to be spoken); harmless when silent.
  virtual void Stop() = 0;
  // True only when the engine is in a failed state (so the desk's stop after a true answer never
  // cuts an announcement that has just started).
  virtual bool GetState() = 0;
  // The engine's own settings dialog, owned by owner, with that title.
  virtual void AdjustDialog(QWidget* owner, const QString& title) = 0;
  // Texts that are about to be spoken (the route's announcements): an engine may get them ready.
  virtual void Prepare(const QStringList& texts) { (void)texts; }
  // Speaking while an announcement is being synthesised or played, Silent once it has ended or
  // been stopped; Unknown for an engine that cannot tell.
  virtual SpeechState Speaking() const { return SpeechState::Unknown; }
  // Called by the engine when an announcement has been spoken to its end (the desk sets it).
  std::function<void()> onSpoken;
  // The route's own readings (text to kana), used with the user's reading table until the next route.
  virtual void SetRouteReadings(const QList<QPair<QString, QString>>& readings) { (void)readings; }
};
