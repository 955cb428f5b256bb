// One announcement line rendered to samples, as the desk speaks it.
#include "export/AnnouncementExport.h"

namespace annexport {
bool speakLine(VoiceJTalk& voice, const VoiceSettings& settings, const QString& text, int rate, wav::Pcm& out,
               QString* error) {
  out = wav::Pcm();
  out.rate = rate;
  out.channels = 1;
  for (const QString& sentence : voice.spokenSentences(text, settings)) {
    if (!voice.synthesiseNow(settings, sentence, error)) return false;
    wav::Pcm part;
    // Decoded through the sound engine, so a cache entry made at any rate joins at this one.
    if (!decode(voice.cacheFile(settings, sentence), rate, part, error)) return false;
    out.samples += part.samples;
  }
  return true;
}
}  // namespace annexport
