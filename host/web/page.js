// The page's side of the game: the canvas and its scale, the status line under it, presses on
// it, the keypad of touch screens and its comfort keys, the bell, the STOP, New run and Next
// stage buttons and their keys, the language of the game's texts (?lang=en, and the button that
// switches it), the note that says where the keys are, the player's records and settings kept in
// the browser's localStorage (and the Records button that shows them), what the page tells about
// the run (window.morbaneState, window.morbaneText), and the service worker that keeps it for
// offline.
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  const source = document.getElementById('picture');
  const controls = document.getElementById('controls');
  const page = document.getElementById('page');
  const side = document.getElementById('side');
  const note = document.getElementById('note');
  const status = document.getElementById('play-status');
  const stopButton = document.getElementById('stop');
  const againButton = document.getElementById('again');
  const nextButtons = [document.getElementById('next'),
                       document.querySelector('#comforts button[data-next]')];
  const keysButton = document.querySelector('#comforts button[data-panel]');
  const languageButton = document.getElementById('language');
  const recordsButton = document.getElementById('records');
  const recordsPanel = document.getElementById('records-panel');
  const todayButton = document.getElementById('today');
  const shareButton = document.getElementById('share');
  const context = canvas.getContext('2d', { alpha: false });
  const sourceContext = source.getContext('2d', { alpha: false });
  let picture = sourceContext.createImageData(source.width, source.height);
  let whole = 1;  // the whole scale the canvas holds the picture at
  let framePending = false;
  let ready = false;
  let audio = null;
  // What the note tells: the run's moment, said for the layout (where the keys are), or a text
  // of its own (why nothing started).
  let moment = 'loading';
  let layout = 'desktop';  // 'desktop', 'touch' (the keypad below the screen) or 'landscape'
  let statusRoom = 0;      // the height that the last fit kept for the status line

  // What localStorage keeps under `key`, or null (also when the browser refuses its storage, as a
  // private window may), and keeping `value` there: whether the browser took it.
  function kept(key) {
    try {
      return localStorage.getItem(key);
    } catch (error) {
      return null;
    }
  }
  function keep(key, value) {
    try {
      localStorage.setItem(key, value);
      return true;
    } catch (error) {
      return false;
    }
  }

  // The game's texts: as the address asks (?lang=en, ?lang=ja), else as the player last chose with
  // the language button, else as the browser's language is: its own Japanese for Japanese, English
  // for any other. The button starts a new run in the other language and is remembered.
  const language = (() => {
    const asked = new URLSearchParams(location.search).get('lang');
    if (asked === 'en' || asked === 'ja') return asked;
    let kept = null;
    try {
      kept = localStorage.getItem('morbane.language');
    } catch (error) {
      // Storage refused (a private window may): the browser's language decides.
    }
    if (kept === 'en' || kept === 'ja') return kept;
    const browser = (navigator.languages && navigator.languages[0]) || navigator.language || '';
    return browser.toLowerCase().startsWith('ja') ? 'ja' : 'en';
  })();
  const other = language === 'en' ? 'ja' : 'en';
  // ?stage=N-S-D starts the first run in play on that stage, as the command line's --stage does.
  const stage = new URLSearchParams(location.search).get('stage');
  // ?level=L with it: the stage is N's ladder's, of level L (N's own address alone gives it).
  const ladderLevel = new URLSearchParams(location.search).get('level');
  // ?view=clear starts in the clear view, as the command line's --clear-view does, and
  // ?view=plain without it; else the view is as the player last left it. F3 and the Clear view
  // button switch it.
  const clearView = (() => {
    const asked = new URLSearchParams(location.search).get('view');
    if (asked === 'clear' || asked === 'plain') return asked === 'clear';
    return kept('morbane.clear-view') === 'on';
  })();
  let viewShown = clearView;
  // ?records=off reads the records kept and writes nothing, as the command line's --no-records.
  const recordsOff = new URLSearchParams(location.search).get('records') === 'off';
  const clearButton = document.querySelector('#comforts [data-code="F3"]');
  languageButton.textContent = other === 'en' ? 'English' : '日本語';
  languageButton.lang = other;
  languageButton.title = other === 'en'
    ? "A new run with the game's texts in English"
    : "A new run with the game's texts in its own Japanese";

  // The screen fills the room it has, as far as its shape (8:5) allows, with the status line
  // under it always in view: the key map goes beside it when the screen has room for at least
  // its own size there, below it otherwise; on a phone it spans the width. On a touch screen in
  // landscape the keys stand beside the screen, which takes the whole height that the status
  // line leaves, and the key map goes below. The canvas holds the picture enlarged by the
  // largest whole scale that fits in device pixels, each game pixel a square block, and the
  // browser scales it the rest of the way with smoothing, which blends only where two blocks
  // meet.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const gap = 16;
    // The layout's own width, which on a phone is the device's even while something is wider.
    const room = document.documentElement.clientWidth || window.innerWidth;
    const tall = document.documentElement.clientHeight || window.innerHeight;
    const touch = getComputedStyle(controls).display !== 'none';
    const landscape = touch && room > tall;
    page.classList.toggle('landscape', landscape);
    const narrow = !landscape && room < source.width + 2 * gap;
    page.classList.toggle('narrow', narrow);
    const was = layout;
    layout = landscape ? 'landscape' : touch ? 'touch' : 'desktop';
    if (layout !== was) tell();
    // The status line's room under the screen: its height (as the layout's style sets it) and
    // the gap above it.
    statusRoom = status.offsetHeight;
    const under = Math.ceil(statusRoom + parseFloat(getComputedStyle(status).marginTop));
    let width;
    let height;
    let beside = false;
    if (landscape) {
      const edge = 8;  // the page's padding and the gap before the keys (style.css)
      width = room - 3 * edge - controls.offsetWidth;
      height = tall - 2 * edge - under;
      // The keys beside the screen are as tall as the room.
      controls.style.height = tall - 2 * edge + 'px';
    } else {
      const keys = controls.offsetHeight > 0 ? controls.offsetHeight + 8 : 0;
      const besideWidth = room - 3 * gap - side.offsetWidth;
      height = window.innerHeight - 2 * gap - keys - under;
      beside = !narrow && besideWidth >= source.width && height >= source.height;
      width = narrow ? room : beside ? besideWidth : room - 2 * gap;
      controls.style.height = '';
    }
    page.classList.toggle('stacked', !beside);
    // In device pixels: the largest picture of 8:5 that fits, rounded to the nearest pixel.
    let w = Math.max(1, Math.floor(width * ratio));
    let h = Math.max(1, Math.floor(height * ratio));
    if (narrow || w * source.height <= h * source.width) {
      h = Math.max(1, Math.round(w * source.height / source.width));  // the width is the tighter
    } else {
      w = Math.max(1, Math.round(h * source.width / source.height));
    }
    const scale = Math.max(1, Math.min(Math.floor(w / source.width), Math.floor(h / source.height)));
    canvas.style.width = w / ratio + 'px';
    canvas.style.height = h / ratio + 'px';
    if (scale !== whole || canvas.width !== source.width * scale) {
      // At the scale of one the screen's canvas holds the picture itself (present): the picture's
      // canvas takes it from there before it is enlarged.
      if (canvas.width === source.width) sourceContext.drawImage(canvas, 0, 0);
      whole = scale;
      canvas.width = source.width * scale;
      canvas.height = source.height * scale;
      show();
    }
  }

  // The picture (or its rectangle x, y, w, h) enlarged into the canvas, each game pixel a square
  // block.
  function show(x = 0, y = 0, w = source.width, h = source.height) {
    const scale = canvas.width / source.width;
    context.imageSmoothingEnabled = false;
    context.drawImage(source, x, y, w, h, x * scale, y * scale, w * scale, h * scale);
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

  // What the note says at each moment of the run, for each layout: where the keys are (the key
  // map below the note, the keypad under or beside the screen), and after the end what goes on.
  const NOTES = {
    loading: 'Loading the game\u2026',
    ready: {
      desktop: 'Type on the screen: the keys are in the list below, \u201cKeys in play\u201d.',
      touch: 'Tap the keys under the screen, or the board itself; the list of the keys is ' +
             'further down, \u201cKeys in play\u201d.',
      landscape: 'Tap the keys beside the screen, or the board itself; the list of the keys is ' +
                 'below, \u201cKeys in play\u201d.',
    },
    farewell: {
      desktop: 'The game has ended: N or Next stage plays the next stage, F2 or New run ' +
               'starts it again.',
      touch: 'The game has ended: Next plays the next stage, New run starts it again.',
    },
    ended: {
      desktop: 'The game has ended. F2 or New run starts it again.',
      touch: 'The game has ended. New run starts it again.',
    },
    failed: {
      desktop: 'The game has stopped with an error (see the console). F2 or New run starts ' +
               'it again.',
      touch: 'The game has stopped with an error (see the console). New run starts it again.',
    },
  };

  // The note for the moment `now` (or the last one), in the layout's words: a landscape that
  // has none of its own says the touch screen's.
  function tell(now = moment) {
    moment = now;
    const said = NOTES[moment];
    if (said === undefined) return;
    note.textContent = typeof said === 'string' ? said
      : said[layout] || said[layout === 'landscape' ? 'touch' : 'desktop'];
  }

  function ended(code) {
    stopButton.disabled = true;
    againButton.hidden = false;
    // The panel of the comfort keys needs the game running; the next stage, its farewell.
    keysButton.disabled = true;
    const farewell = nextStage() !== '';
    if (farewell) {
      nextButtons[0].hidden = false;
      nextButtons[1].disabled = false;
    }
    // The farewell of the day's stage offers its result to share.
    if (shareButton) shareButton.hidden = dayResult() === '';
    tell(code !== 0 ? 'failed' : farewell ? 'farewell' : 'ended');
  }

  // The stage that the Next stage button starts, N-S-D, drawn from the clock now; '' when the
  // run did not end on the farewell of a stage.
  function nextStage() {
    return ready ? Module.ccall('morbane_next_stage', 'string', [], []) : '';
  }

  // The next stage (N, the Next stage buttons): the page again, straight into play on it, in the
  // same language. N's stage is the ladder's, "N-S-D L", whose level L goes into ?level=; any
  // other stage (the day's) is off the ladder.
  function playNextStage(next = nextStage()) {
    if (next === '') return;
    const [stage, level] = next.split(' ');
    const address = new URL(location.href);
    address.searchParams.set('stage', stage);
    if (level) address.searchParams.set('level', level);
    else address.searchParams.delete('level');
    location.assign(address.href);
  }

  // The day's stage (D on the farewell, the Today button): the page again, straight into play
  // on the stage of the local date, the same for everyone that day.
  // (Called straight, not by ccall, which waits for the game's end while the game sleeps.)
  function playTodayStage() {
    if (ready) playNextStage(Module.UTF8ToString(Module._morbane_today_stage()));
  }

  // The day's result as one line, after the farewell of the day's stage; '' otherwise.
  function dayResult() {
    return ready ? Module.UTF8ToString(Module._morbane_day_result()) : '';
  }

  // The day's result shared (C on its farewell, the Share button): the system's share sheet
  // where the browser has one, else the clipboard.
  function share(text) {
    if (text === '') return;
    const copy = () => {
      if (navigator.clipboard) {
        navigator.clipboard.writeText(text).catch((error) => {
          console.warn(`morbane: the result is not copied: ${error}`);
        });
      }
    };
    if (navigator.share) {
      // Dismissed or refused: the clipboard instead.
      navigator.share({ text }).catch((error) => {
        if (error && error.name !== 'AbortError') copy();
      });
    } else {
      copy();
    }
  }

  // New run (F2, the New run button), at any moment: the page again from the game's
  // introduction, as fresh as at its first start (in the same language; a stage of the address
  // is not started on again).
  function newRun() {
    const address = new URL(location.href);
    address.searchParams.delete('stage');
    address.searchParams.delete('level');
    location.assign(address.href);
  }

  // The records' key in localStorage.
  const RECORDS = 'morbane.records';

  // The Records button: the totals of each board size and difficulty, the streak and the stages
  // played last, under the buttons, as the game reads them from what is kept now.
  function showRecords() {
    // Called straight, not through ccall, which waits for a game that sleeps to wake.
    const lines = Module.UTF8ToString(Module._morbane_records_summary()).split('\n')
      .filter((line) => line !== '');
    const list = recordsPanel.querySelector('ul');
    list.replaceChildren(...lines.map((line) => {
      const item = document.createElement('li');
      item.textContent = line;
      return item;
    }));
  }

  function switchRecords() {
    if (!ready) return;
    const open = recordsPanel.hidden;
    if (open) showRecords();
    recordsPanel.hidden = !open;
    recordsButton.setAttribute('aria-pressed', open ? 'true' : 'false');
  }

  // The language button: a new run with the game's texts in the other language.
  function switchLanguage() {
    try {
      localStorage.setItem('morbane.language', other);
    } catch (error) {
      // Not kept: the address still says it.
    }
    const address = new URL(location.href);
    address.searchParams.set('lang', other);
    location.assign(address.href);
  }

  window.Module = {
    arguments: ['--language', language].concat(stage !== null ? ['--stage', stage] : [],
                                               stage !== null && ladderLevel !== null
                                                 ? ['--ladder-level', ladderLevel] : [],
                                               clearView ? ['--clear-view'] : [],
                                               recordsOff ? ['--no-records'] : []),
    // Called by the game (host/web/web_backend.cpp).
    morbanePage: {
      // The whole picture, of which only the rectangles in `parts` have changed (x, y, w and h
      // of each), straight from the game's memory, without a copy. At the scale of one the parts
      // go onto the screen's canvas alone; at a larger one onto the picture's canvas, and from
      // there enlarged.
      present(rgba, parts) {
        if (picture.data.buffer !== rgba.buffer || picture.data.byteOffset !== rgba.byteOffset) {
          picture = new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length),
                                  source.width, source.height);
        }
        for (let i = 0; i + 3 < parts.length; i += 4) {
          const [x, y, w, h] = [parts[i], parts[i + 1], parts[i + 2], parts[i + 3]];
          if (canvas.width === source.width) {
            context.putImageData(picture, 0, 0, x, y, w, h);
          } else {
            sourceContext.putImageData(picture, 0, 0, x, y, w, h);
            show(x, y, w, h);
          }
        }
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
      // The page's own keys of the host's actions (web_backend.cpp's TakeKey).
      newRun,
      switchLanguage,
      nextStage: playNextStage,
      share,
      // The clear view was switched on or off.
      clearView(on) {
        if (clearButton) clearButton.setAttribute('aria-pressed', on ? 'true' : 'false');
        // Kept when the player switches it, not for the view the page started in (the
        // address's ?view= is for its visit alone).
        if (on !== viewShown) keep('morbane.clear-view', on ? 'on' : 'off');
        viewShown = on;
        // The address keeps it, so that New run, the language button and a reload keep it too.
        const address = new URL(location.href);
        if (on) address.searchParams.set('view', 'clear');
        else address.searchParams.delete('view');
        history.replaceState(history.state, '', address.href);
      },
      // The records' text as the window's file holds it (host/keep/records.h), kept whole under
      // morbane.records: read at the start and again before each write, which the game makes
      // after each stage with what it read counted in.
      readRecords: () => kept(RECORDS),
      writeRecords: (text) => keep(RECORDS, text),
      // The text last read cannot be read (`why`): it goes under a key of its own, the first of
      // morbane.records.bad, morbane.records.bad.2, ... that is free, and fresh records start.
      setRecordsAside(why) {
        const text = kept(RECORDS);
        let aside = RECORDS + '.bad';
        for (let n = 2; kept(aside) !== null; n++) aside = `${RECORDS}.bad.${n}`;
        const moved = text === null || keep(aside, text);
        if (moved) {
          try {
            localStorage.removeItem(RECORDS);
          } catch (error) {
            // Refused: the next write replaces it.
          }
        }
        console.warn(moved
          ? `morbane: the records kept in this browser cannot be read (${why}); they are set ` +
            `aside as ${aside}, and play goes on without them`
          : `morbane: the records kept in this browser cannot be read (${why}) nor set aside; ` +
            'play goes on without them');
      },
      // A stage was counted: the records shown are shown anew.
      recordsChanged() {
        if (!recordsPanel.hidden) showRecords();
      },
      // The address's stage was refused: nothing starts. The reason repeats the address's text:
      // its controls, and those of the writing direction, are written out as the game's messages
      // write them, so that the note reads in the order it is written.
      refused(why) {
        moment = 'refused';
        const written = /[\u0000-\u001f\u007f-\u009f\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;
        const shown = why.replace(written,
          (c) => '\\u' + c.charCodeAt(0).toString(16).toUpperCase().padStart(4, '0'));
        note.textContent = 'The address asks for a stage the game cannot start on: ' + shown;
        stopButton.disabled = true;
      },
    },
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    onRuntimeInitialized() {
      ready = true;
      recordsButton.disabled = false;
      tell('ready');
    },
    onAbort(what) {
      moment = 'aborted';
      note.textContent = 'The game could not go on: ' + what;
      stopButton.disabled = true;
      againButton.hidden = false;
    },
  };

  // The run as the test sees it; the fields follow PageStatus in web_backend.cpp.
  const fields = ['typed', 'delivered', 'emptyReads', 'revision', 'shown', 'stops', 'rings',
                  'ended', 'status', 'mode', 'rolls'];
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
  againButton.addEventListener('click', newRun);
  // The keypad's keys and the comfort keys go to the game as the keyboard's do (the key table of
  // web_backend.cpp).
  controls.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (!button || !ready) return;
    if (button.hasAttribute('data-stop')) {
      Module._morbane_press_stop();
    } else if (button.hasAttribute('data-panel')) {
      Module._morbane_show_keys();
    } else if (button.hasAttribute('data-next')) {
      playNextStage();
    } else {
      Module.ccall('morbane_press_key', null, ['string', 'string'],
                   [button.dataset.key, button.dataset.code]);
    }
  });
  nextButtons[0].addEventListener('click', () => playNextStage());
  if (todayButton) todayButton.addEventListener('click', playTodayStage);
  if (shareButton) shareButton.addEventListener('click', () => share(dayResult()));
  languageButton.addEventListener('click', switchLanguage);
  recordsButton.addEventListener('click', switchRecords);
  // A press of the mouse's main button, a finger or a pen tip on the screen goes to the game as
  // the picture's pixel under it; the page neither scrolls nor zooms for it (touch-action: none).
  canvas.addEventListener('pointerdown', (event) => {
    if (!ready || event.button !== 0) return;
    const box = canvas.getBoundingClientRect();
    // The canvas holds the picture enlarged: its pixels are found in the picture's own size.
    const x = Math.floor((event.clientX - box.left) * source.width / box.width);
    const y = Math.floor((event.clientY - box.top) * source.height / box.height);
    if (x < 0 || y < 0 || x >= source.width || y >= source.height) return;
    event.preventDefault();
    Module._morbane_press_pointer(x, y);
    focusScreen();
  });
  // The keys go to the game wherever the page is clicked; the screen keeps the focus ring.
  document.addEventListener('pointerup', focusScreen);
  window.addEventListener('resize', fit);
  // A status line that wraps onto more lines than its room takes more of it.
  new ResizeObserver(() => {
    if (status.offsetHeight !== statusRoom) fit();
  }).observe(status);
  fit();
  focusScreen();

  // The page's files kept for playing without a network (sw.js), once the page has loaded. A page
  // opened from a file, or from another machine without HTTPS, plays without it.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').catch((error) => {
        console.warn(`The page is not kept for playing offline: ${error.message}`);
      });
    });
  }
})();
