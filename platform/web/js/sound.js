// The web reader's sound: Web Audio, one sound at a time. Browsers let a page start audio
// only after the reader's first click or key; a cue asked for before that starts then, as
// far into it as it would have got.

QM.sound = (function () {
  'use strict';

  const manifest = QM.manifest;

  const audio = {
    context: null,
    files: new Map(), // name -> promise of the file's bytes
    buffers: new Map(), // name -> promise of the decoded sound
    source: null,
    request: null,
    live: 0, // sources started and not yet ended
    gain: null, // every source plays through it: 1, or about 12 dB down while speech is heard
    ducked: false,
  };

  const kDuckedGain = 0.25; // about 12 dB down

  function soundFile(name) {
    const wanted = name.toUpperCase();
    const found = manifest.sounds.find((s) => s.toUpperCase() === wanted);
    return found ? (manifest.soundFile || 'sounds/%s.wav').replace('%s', found) : null;
  }

  function audioContext() {
    if (!audio.context) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) {
        return null;
      }
      try {
        audio.context = new Context();
        audio.context.addEventListener('statechange', audioStateChanged);
        audio.gain = audio.context.createGain();
        audio.gain.gain.value = audio.ducked ? kDuckedGain : 1;
        audio.gain.connect(audio.context.destination);
      } catch (e) {
        console.warn('Quillmoor: no sound:', e.message);
        return null;
      }
    }
    return audio.context;
  }

  function fetchSound(name) {
    if (!audio.files.has(name)) {
      const url = soundFile(name);
      audio.files.set(
        name,
        url
          ? fetch(url)
              .then((r) => {
                if (!r.ok) {
                  throw new Error(url + ': ' + r.status);
                }
                return r.arrayBuffer();
              })
              .catch((e) => {
                // The page goes on without it; a later cue asks again.
                console.warn('Quillmoor: sound', name, 'is missing:', e.message);
                audio.files.delete(name);
                audio.buffers.delete(name);
                return null;
              })
          : Promise.resolve(null),
      );
    }
    return audio.files.get(name);
  }

  function decodedSound(name) {
    if (!audio.buffers.has(name)) {
      const context = audioContext();
      audio.buffers.set(
        name,
        fetchSound(name).then((bytes) =>
          bytes && context
            ? context.decodeAudioData(bytes.slice(0)).catch(() => {
                console.warn('Quillmoor: sound', name, 'cannot be decoded');
                return null;
              })
            : null,
        ),
      );
    }
    return audio.buffers.get(name);
  }

  function startRequest(request) {
    const context = audioContext();
    if (!context || context.state !== 'running') {
      return; // the first click starts it
    }
    // A cue that waited for the first click starts as far into it as it would have got;
    // the time its file takes to arrive is not counted.
    const waited = (performance.now() - request.at) / 1000;
    decodedSound(request.name).then((buffer) => {
      if (audio.request !== request || audio.source || context.state !== 'running') {
        return;
      }
      const elapsed = waited;
      if (!buffer) {
        // A sound the program does not have: the system's short tone, as a desktop plays
        // its default sound.
        audio.request = null;
        if (elapsed < 0.5) {
          defaultTone(context);
        }
        return;
      }
      if (elapsed >= buffer.duration) {
        audio.request = null;
        return;
      }
      const source = context.createBufferSource();
      source.buffer = buffer;
      source.connect(audio.gain || context.destination);
      source.addEventListener('ended', () => {
        audio.live--;
        if (audio.source === source) {
          audio.source = null;
          audio.request = null;
        }
      });
      source.start(0, elapsed < 0.1 ? 0 : elapsed);
      audio.live++;
      audio.source = source;
    });
  }

  function defaultTone(context) {
    const oscillator = context.createOscillator();
    const gain = context.createGain();
    oscillator.frequency.value = 880;
    gain.gain.setValueAtTime(0.15, context.currentTime);
    gain.gain.exponentialRampToValueAtTime(0.001, context.currentTime + 0.25);
    oscillator.connect(gain).connect(context.destination);
    oscillator.start();
    oscillator.stop(context.currentTime + 0.25);
  }

  function playSound(name) {
    stopSound();
    audio.request = { name, at: performance.now() };
    startRequest(audio.request);
  }

  function stopSound() {
    audio.request = null;
    if (audio.source) {
      const source = audio.source;
      audio.source = null;
      try {
        source.stop();
      } catch (e) {
        // it had ended already
      }
    }
  }

  function audioStateChanged() {
    const running = audio.context && audio.context.state === 'running';
    const note = document.getElementById('qm-sound-note');
    if (note && running) {
      note.hidden = true;
    }
    if (running && audio.request && !audio.source) {
      startRequest(audio.request);
    }
  }

  function unlockAudio() {
    const context = audioContext();
    if (!context) {
      return;
    }
    if (context.state === 'running') {
      audioStateChanged();
    } else {
      context.resume().then(audioStateChanged, () => {});
    }
  }

  // While speech is heard the sound plays about 12 dB down; a short glide avoids a click.
  function duck(on) {
    audio.ducked = !!on;
    if (audio.gain && audio.context) {
      audio.gain.gain.setTargetAtTime(audio.ducked ? kDuckedGain : 1, audio.context.currentTime, 0.03);
    }
  }

  // What the sound is doing, for the end-to-end test.
  function soundState() {
    return {
      requested: audio.request ? audio.request.name : '',
      playing: !!audio.source,
      sounding: audio.live,
      running: !!(audio.context && audio.context.state === 'running'),
      ducked: audio.ducked,
    };
  }

  return { playSound, stopSound, unlockAudio, soundState, duck };
})();
