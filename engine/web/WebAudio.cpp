/*
 * Forwards the audio backend's calls to JavaScript that keeps its state in Module.orblixAudio on
 * the page. A path goes through decode() to a cached promise, whose buffer feeds a new source node
 * joined to the music or effects gain and on to the output. Decoding finishes later, so its
 * callbacks check again whether the sound is still wanted before starting it. The C++ object keeps
 * just flags, volumes and the last effect id, and answers its getters from them without asking the
 * page. orblix_audio_init must run first, as the other functions read the object it creates;
 * without an audio context they return early.
 */
#include "engine/web/WebAudio.h"

#include <emscripten/emscripten.h>

namespace eng {
namespace {

// The page's half: one audio context, decoded buffers by path, the music
// source and the effect sources by id.
// clang-format off
EM_JS(void, orblix_audio_init, (), {
    if (Module.orblixAudio) return;
    const Context = window.AudioContext || window.webkitAudioContext;
    const a = Module.orblixAudio =
        {buffers : {}, effects : {}, music : null, musicVolume : 1, effectsVolume : 1};
    if (!Context) return;
    a.ctx = new Context();
    a.musicGain = a.ctx.createGain();
    a.musicGain.connect(a.ctx.destination);
    a.effectsGain = a.ctx.createGain();
    a.effectsGain.connect(a.ctx.destination);
    // Sound may start only after the player's first gesture.
    const wake = () =>
    {
        if (a.ctx.state === "suspended") a.ctx.resume();
    };
    for (const type of["pointerdown", "touchend", "keydown"])
        window.addEventListener(type, wake, true);
    a.decode = (path) =>
    {
        if (!a.buffers[path]) {
            // The promise is cached, not the buffer, so requests made during decoding share one
            // decode. A failure is cached too, as null, until the buffers are dropped.
            a.buffers[path] = new Promise((resolve) => {
                let bytes;
                try {
                    bytes = FS.readFile(path);
                } catch (e) {
                    // Resolving with null instead of rejecting lets callers handle a missing file
                    // with a plain buffer check.
                    resolve(null);
                    return;
                }
                a.ctx.decodeAudioData(
                    bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length),
                    (buffer) => resolve(buffer), () => {
                        console.warn("cannot decode " + path);
                        resolve(null);
                    });
            });
        }
        return a.buffers[path];
    };
    a.startMusic = (m) =>
    {
        a.decode(m.path).then((buffer) => {
            if (a.music !== m || !buffer || m.paused || m.source) return;
            const source = a.ctx.createBufferSource();
            source.buffer = buffer;
            source.loop = m.loop;
            source.connect(a.musicGain);
            const offset = m.offset % buffer.duration;
            source.start(0, offset);
            m.startedAt = a.ctx.currentTime - offset;
            m.source = source;
            m.duration = buffer.duration;
        });
    };
    a.stopMusic = (m) =>
    {
        if (m && m.source) {
            try {
                m.source.stop();
            } catch (e) {
            }
            // A source node can be started just once, so it is dropped here; startMusic builds a
            // new one only while this is null.
            m.source = null;
        }
    };
});
// clang-format on

// clang-format off
EM_JS(void, orblix_audio_preload, (const char* path), {
    const a = Module.orblixAudio;
    if (a.ctx) a.decode(UTF8ToString(path));
});
// clang-format on

// clang-format off
EM_JS(void, orblix_audio_music, (const char* path, int loop), {
    const a = Module.orblixAudio;
    if (!a.ctx) return;
    a.stopMusic(a.music);
    a.music = {path : UTF8ToString(path), loop : !!loop, offset : 0, paused : false, source : null};
    a.startMusic(a.music);
});
// clang-format on

// 0 stop, 1 pause, 2 resume.
// clang-format off
EM_JS(void, orblix_audio_music_state, (int what), {
    const a = Module.orblixAudio;
    const m = a.music;
    if (!a.ctx || !m) return;
    if (what === 0) {
        a.stopMusic(m);
        // A decode still under way then finds that its record is no longer a.music and starts
        // nothing.
        a.music = null;
        return;
    }
    if (what === 1 && !m.paused) {
        // Must come before stopMusic, which clears the source. Started at context time 10 and
        // paused at 75, the offset is 65; a 30 second loop then resumes at 65 % 30 = 5. While
        // still decoding there is no source and the offset stays.
        if (m.source) m.offset = a.ctx.currentTime - m.startedAt;
        a.stopMusic(m);
        m.paused = true;
    } else if (what === 2 && m.paused) {
        m.paused = false;
        // Pausing and resuming during one decode leaves two callbacks waiting; the first to run
        // sets m.source and the second gives up.
        a.startMusic(m);
    }
});
// clang-format on

// 0 music, 1 effects.
// clang-format off
EM_JS(void, orblix_audio_volume, (int which, double v), {
    const a = Module.orblixAudio;
    if (!a.ctx) return;
    (which === 0 ? a.musicGain : a.effectsGain).gain.value = v;
});
// clang-format on

// clang-format off
EM_JS(void, orblix_audio_effect,
      (unsigned id, const char* path, int loop, double pitch, double pan, double gain), {
          const a = Module.orblixAudio;
          if (!a.ctx) return;
          const entry = a.effects[id] = {source : null, stopped : false};
          a.decode(UTF8ToString(path)).then((buffer) => {
              if (!buffer || entry.stopped) {
                  // Reached when decoding failed or the effect was stopped meanwhile; the id then
                  // refers to nothing.
                  delete a.effects[id];
                  return;
              }
              const source = a.ctx.createBufferSource();
              source.buffer = buffer;
              source.loop = !!loop;
              source.playbackRate.value = pitch > 0 ? pitch : 1;
              let node = source;
              const level = a.ctx.createGain();
              level.gain.value = gain;
              node.connect(level);
              node = level;
              if (pan !== 0 && a.ctx.createStereoPanner) {
                  const panner = a.ctx.createStereoPanner();
                  panner.pan.value = Math.max(-1, Math.min(1, pan));
                  node.connect(panner);
                  // The last node of the chain is what gets connected to the effects gain, so
                  // without a panner the level node goes there directly.
                  node = panner;
              }
              node.connect(a.effectsGain);
              source.onended = () =>
              {
                  if (a.effects[id] === entry) delete a.effects[id];
              };
              entry.source = source;
              source.start();
          });
      });

// 0 stop one (id), 1 stop all, 2 pause all, 3 resume all, 4 end everything.
EM_JS(void, orblix_audio_effects_state, (int what, unsigned id), {
    const a = Module.orblixAudio;
    if (!a.ctx) return;
    const stop = (key) =>
    {
        const e = a.effects[key];
        if (!e) return;
        e.stopped = true;
        if (e.source) {
            // Before decoding ends there is no source to stop; the stopped flag set above is what
            // cancels the effect then.
            try {
                e.source.stop();
            } catch (x) {
            }
        }
        delete a.effects[key];
    };
    if (what === 0) stop(id);
    if (what === 1 || what === 4) Object.keys(a.effects).forEach(stop);
    if (what === 2) a.effectsGain.disconnect();
    if (what === 3) {
        // Disconnecting first leaves one connection however often resume is called.
        a.effectsGain.disconnect();
        a.effectsGain.connect(a.ctx.destination);
    }
    if (what === 4) {
        a.stopMusic(a.music);
        a.music = null;
        // Later plays read and decode their files again.
        a.buffers = {};
    }
});
// clang-format on

} // namespace

WebAudio::WebAudio()
{
    orblix_audio_init();
}

// Silences everything and drops the decoded buffers, but the context and gains stay on the page,
// where a later init finds and keeps them.
WebAudio::~WebAudio()
{
    orblix_audio_effects_state(4, 0);
}

void WebAudio::preloadBackgroundMusic(const std::string& path)
{
    orblix_audio_preload(path.c_str());
}

// Playing the same path again restarts it from the beginning, since a new record replaces the old.
// The flags change at once, without waiting for the decode or learning whether it worked.
void WebAudio::playBackgroundMusic(const std::string& path, bool loop)
{
    orblix_audio_music(path.c_str(), loop ? 1 : 0);
    playing_ = true;
    paused_ = false;
}

void WebAudio::stopBackgroundMusic()
{
    orblix_audio_music_state(0);
    playing_ = paused_ = false;
}

// Ignored when no music was asked for; a second pause changes nothing, so the saved offset
// survives.
void WebAudio::pauseBackgroundMusic()
{
    if (!playing_) return;
    orblix_audio_music_state(1);
    paused_ = true;
}

void WebAudio::resumeBackgroundMusic()
{
    if (!playing_) return;
    orblix_audio_music_state(2);
    paused_ = false;
}

void WebAudio::setBackgroundMusicVolume(float v)
{
    music_ = v;
    orblix_audio_volume(0, v);
}

void WebAudio::preloadEffect(const std::string& path)
{
    orblix_audio_preload(path.c_str());
}

// Ids start at 1. One is returned even if the file later fails to decode, and stopping it then
// does nothing.
unsigned WebAudio::playEffect(const std::string& path, bool loop, float pitch, float pan,
                              float gain)
{
    const unsigned id = ++next_;
    orblix_audio_effect(id, path.c_str(), loop ? 1 : 0, pitch, pan, gain);
    return id;
}

void WebAudio::stopEffect(unsigned id)
{
    orblix_audio_effects_state(0, id);
}

// Cuts the shared gain from the output, so effects started during the pause are silent too.
void WebAudio::pauseAllEffects()
{
    orblix_audio_effects_state(2, 0);
}

void WebAudio::resumeAllEffects()
{
    orblix_audio_effects_state(3, 0);
}

void WebAudio::stopAllEffects()
{
    orblix_audio_effects_state(1, 0);
}

void WebAudio::setEffectsVolume(float v)
{
    effects_ = v;
    orblix_audio_volume(1, v);
}

// The object stays usable: volumes and the id counter are kept.
void WebAudio::end()
{
    orblix_audio_effects_state(4, 0);
    playing_ = paused_ = false;
}

} // namespace eng
