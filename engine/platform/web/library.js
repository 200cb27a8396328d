// JavaScript the page's runtime links in (--js-library). SDL's audio code for the page calls
// two of the runtime's helpers without asking for them: this entry asks for them, and the build
// includes the entry (DEFAULT_LIBRARY_FUNCS_TO_INCLUDE).
mergeInto(LibraryManager.library, {
    quadrelle_sdl_audio_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
    quadrelle_sdl_audio_helpers: function () {},
});
