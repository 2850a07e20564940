// Corvane Background Scroll: Option-Shift-J scrolls the page down and Option-Shift-K up, until
// the same keys, Escape or the end of the page stop it. Corvane's auto-scroll gestures send
// these keys to the browser.
(() => {
  const pixelsPerSecond = 60;
  let direction = 0;
  let last = 0;
  let carry = 0;

  function step(now) {
    if (direction === 0) return;
    const elapsed = last ? (now - last) / 1000 : 0;
    last = now;
    carry += direction * pixelsPerSecond * elapsed;
    const whole = Math.trunc(carry);
    if (whole !== 0) {
      const before = window.scrollY;
      window.scrollBy(0, whole);
      carry -= whole;
      if (window.scrollY === before) {
        direction = 0;
        return;
      }
    }
    requestAnimationFrame(step);
  }

  function toggle(wanted) {
    direction = direction === wanted ? 0 : wanted;
    last = 0;
    carry = 0;
    if (direction !== 0) requestAnimationFrame(step);
  }

  window.addEventListener(
    "keydown",
    (event) => {
      if (event.key === "Escape") {
        direction = 0;
        return;
      }
      if (!event.altKey || !event.shiftKey || event.ctrlKey || event.metaKey) return;
      if (event.code === "KeyJ") toggle(1);
      else if (event.code === "KeyK") toggle(-1);
      else return;
      event.preventDefault();
      event.stopPropagation();
    },
    true
  );
})();
