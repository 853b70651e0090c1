// What the play page makes heard, for its browser tests (copied beside them, where their
// node_modules is).

// Run in the page before its own scripts (page.addInitScript): every node connected to an
// audio destination is also connected to an analyser, read every 10 ms: the page's times
// at which its output was loud.
export function tapAudio() {
  const taps = [];
  const heard = { loud: [], contexts: [] };
  window.chimeboxHeard = heard;
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    const result = connect.call(this, target, ...rest);
    if (target instanceof AudioDestinationNode) {
      const analyser = this.context.createAnalyser();
      analyser.fftSize = 1024;
      connect.call(this, analyser);
      taps.push(analyser);
      heard.contexts.push(this.context);
    }
    return result;
  };
  const samples = new Float32Array(1024);
  setInterval(() => {
    let peak = 0;
    for (const analyser of taps) {
      analyser.getFloatTimeDomainData(samples);
      for (const v of samples) peak = Math.max(peak, Math.abs(v));
    }
    if (peak > 0.01) heard.loud.push(performance.now());
  }, 10);
}

// Whether the page's output was loud between two of its performance.now() times.
export const loudBetween = (page, from, to) =>
  page.evaluate(([a, b]) => window.chimeboxHeard.loud.some(t => t >= a && t <= b), [from, to]);
