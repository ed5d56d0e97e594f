// The web reader's voice: the browser's speech synthesis (the Web Speech API). The core
// decides what is read; this part queues it, cuts it short, and ducks the sound while it
// is heard. A browser without speech synthesis, or one whose voice fails, is reported once
// on the console; the reader then reads on in silence.

QM.speech = (function () {
  'use strict';

  const voice = {
    generation: 0, // a cancel starts a new one: the old utterances' ends no longer count
    pending: 0, // utterances of this generation not yet ended
    reported: false,
    failed: false, // the voice threw: nothing more is said
  };

  function synthesis() {
    if (typeof window.speechSynthesis === 'undefined' ||
        typeof window.SpeechSynthesisUtterance !== 'function') {
      return null;
    }
    return window.speechSynthesis;
  }

  function report(why) {
    if (!voice.reported) {
      voice.reported = true;
      console.warn('Quillmoor: Read to me: ' + why + '; the reader goes on without speech');
    }
  }

  function available() {
    return synthesis() !== null && !voice.failed;
  }

  function settle(generation) {
    if (generation !== voice.generation) {
      return;
    }
    voice.pending = Math.max(0, voice.pending - 1);
    if (voice.pending === 0) {
      QM.sound.duck(false);
    }
  }

  function cancelAll(s) {
    voice.generation++;
    voice.pending = 0;
    QM.sound.duck(false);
    try {
      s.cancel();
    } catch (e) {
      // nothing was being said
    }
  }

  function speak(text, interrupt) {
    const s = synthesis();
    if (!s) {
      report('this browser has no speech synthesis');
      return;
    }
    if (voice.failed) {
      return;
    }
    if (interrupt) {
      cancelAll(s);
    }
    if (!text) {
      return;
    }
    try {
      const utterance = new window.SpeechSynthesisUtterance(text);
      utterance.lang = document.documentElement.lang || 'en';
      const generation = voice.generation;
      utterance.addEventListener('end', () => settle(generation));
      utterance.addEventListener('error', (e) => {
        settle(generation);
        // A cut-short utterance reports itself as an error too; that is no failure.
        if (e && e.error && e.error !== 'canceled' && e.error !== 'interrupted') {
          report('the voice failed (' + e.error + ')');
        }
      });
      voice.pending++;
      QM.sound.duck(true);
      s.speak(utterance);
    } catch (e) {
      voice.failed = true;
      voice.pending = 0;
      QM.sound.duck(false);
      report('the voice failed (' + e.message + ')');
    }
  }

  function stopSpeaking() {
    const s = synthesis();
    if (s) {
      cancelAll(s);
    }
  }

  // For the end-to-end test: whether the sound is ducked and what waits.
  function speechState() {
    return { pending: voice.pending, reported: voice.reported, available: available() };
  }

  return { speak, stopSpeaking, available, speechState };
})();
