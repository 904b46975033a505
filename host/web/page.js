// The page's side of the game: the canvas and its scale, presses on it, the bell, the STOP and New
// run buttons, the language of the game's texts (?lang=en, and the button that switches it), and
// what the page tells about the run (window.morbaneState, window.morbaneText).
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  const page = document.getElementById('page');
  const side = document.getElementById('side');
  const note = document.getElementById('note');
  const stopButton = document.getElementById('stop');
  const againButton = document.getElementById('again');
  const languageButton = document.getElementById('language');
  const context = canvas.getContext('2d', { alpha: false });
  const picture = context.createImageData(canvas.width, canvas.height);
  let framePending = false;
  let ready = false;
  let audio = null;

  // The game's texts: English with ?lang=en, else the game's own Japanese. The button starts a new
  // run in the other language.
  const language = new URLSearchParams(location.search).get('lang') === 'en' ? 'en' : 'ja';
  const other = language === 'en' ? 'ja' : 'en';
  languageButton.textContent = other === 'en' ? 'English' : '日本語';
  languageButton.lang = other;
  languageButton.title = other === 'en'
    ? "A new run with the game's texts in English"
    : "A new run with the game's texts in its own Japanese";

  // The largest whole scale, in device pixels, at which the screen fits the window; the key map
  // goes beside it when there is room, below it otherwise.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const gap = 16;
    const free = (width, height) =>
      Math.max(1, Math.floor(Math.min(width * ratio / canvas.width, height * ratio / canvas.height)));
    const height = window.innerHeight - 2 * gap;
    const besideWidth = window.innerWidth - 3 * gap - side.offsetWidth;
    const beside = besideWidth >= canvas.width;
    page.classList.toggle('stacked', !beside);
    const scale = free(beside ? besideWidth : window.innerWidth - 2 * gap, height);
    canvas.style.width = canvas.width * scale / ratio + 'px';
    canvas.style.height = canvas.height * scale / ratio + 'px';
  }

  function focusScreen() {
    canvas.focus({ preventScroll: true });
  }

  // A short beep like the original machine's; the audio device runs only while it sounds.
  function bell() {
    try {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      if (!audio) audio = new Context();
      if (audio.state === 'suspended') audio.resume();
      const t = audio.currentTime;
      const tone = audio.createOscillator();
      const level = audio.createGain();
      tone.type = 'square';
      tone.frequency.value = 2000;
      level.gain.setValueAtTime(0, t);
      level.gain.linearRampToValueAtTime(0.04, t + 0.002);
      level.gain.setValueAtTime(0.04, t + 0.098);
      level.gain.linearRampToValueAtTime(0, t + 0.1);
      tone.connect(level).connect(audio.destination);
      tone.onended = () => audio.suspend().catch(() => {});
      tone.start(t);
      tone.stop(t + 0.1);
    } catch (e) {
      // No sound on this page: the bell is silent.
    }
  }

  function ended(status) {
    note.textContent = status === 0
      ? 'The game has ended. New run starts it again.'
      : 'The game has stopped with an error (see the console). New run starts it again.';
    stopButton.disabled = true;
    againButton.hidden = false;
  }

  window.Module = {
    arguments: ['--language', language],
    // Called by the game (host/web/web_backend.cpp).
    morbanePage: {
      present(rgba) {
        picture.data.set(rgba);
        context.putImageData(picture, 0, 0);
      },
      requestFrame() {
        if (framePending) return;
        framePending = true;
        requestAnimationFrame(() => {
          framePending = false;
          Module._morbane_frame();
        });
      },
      bell,
      ended,
    },
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    onRuntimeInitialized() {
      ready = true;
      note.textContent = 'Type on the screen. The keys are below.';
    },
    onAbort(what) {
      note.textContent = 'The game could not go on: ' + what;
      stopButton.disabled = true;
      againButton.hidden = false;
    },
  };

  // The run as the test sees it; the fields follow PageStatus in web_backend.cpp.
  const fields = ['typed', 'delivered', 'emptyReads', 'revision', 'shown', 'stops', 'rings',
                  'ended', 'status'];
  Object.defineProperty(window, 'morbaneState', {
    get() {
      if (!ready) return null;
      const base = Module._morbane_status() >> 2;
      const state = {};
      fields.forEach((name, i) => { state[name] = Module.HEAPU32[base + i]; });
      state.ended = state.ended === 1;
      return state;
    },
  });
  window.morbaneText = () => (ready ? Module.UTF8ToString(Module._morbane_text()) : null);

  stopButton.addEventListener('click', () => {
    if (ready) Module._morbane_press_stop();
    focusScreen();
  });
  againButton.addEventListener('click', () => location.reload());
  languageButton.addEventListener('click', () => {
    const address = new URL(location.href);
    address.searchParams.set('lang', other);
    location.assign(address.href);
  });
  // A press of the mouse's main button, a finger or a pen tip on the screen goes to the game as
  // the picture's pixel under it; the page neither scrolls nor zooms for it (touch-action: none).
  canvas.addEventListener('pointerdown', (event) => {
    if (!ready || event.button !== 0) return;
    const box = canvas.getBoundingClientRect();
    const x = Math.floor((event.clientX - box.left) * canvas.width / box.width);
    const y = Math.floor((event.clientY - box.top) * canvas.height / box.height);
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return;
    event.preventDefault();
    Module._morbane_press_pointer(x, y);
    focusScreen();
  });
  // The keys go to the game wherever the page is clicked; the screen keeps the focus ring.
  document.addEventListener('pointerup', focusScreen);
  window.addEventListener('resize', fit);
  fit();
  focusScreen();
})();
