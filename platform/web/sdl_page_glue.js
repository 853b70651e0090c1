// What SDL built from its source needs of emscripten's page library, which emscripten's
// own SDL port would pull in: the audio context resumed by the first key, and the calls
// into the game's callbacks. Named through a function of ours: CMake cannot pass a '$' to
// the linker whole.
mergeInto(LibraryManager.library, {
  chimebox_sdl_page_glue__deps: ['$autoResumeAudioContext', '$dynCall'],
  chimebox_sdl_page_glue: function () {},
});
