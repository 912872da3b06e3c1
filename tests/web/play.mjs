// Playing a level in the page as a player does: real drags between the
// drawn cells, chosen from what the board shows.
import * as h from "./harness.mjs";

// The line of one colour through (r, c) once the balls of a and b have changed places.
function lineAt(cells, a, b, r, c) {
  const colourAt = (rr, cc) => {
    if (rr === a.r && cc === a.c) return cells[b.r][b.c].colour;
    if (rr === b.r && cc === b.c) return cells[a.r][a.c].colour;
    return cells[rr][cc].colour;
  };
  const x = colourAt(r, c);
  let best = 1;
  for (const [dr, dc] of [[0, 1], [1, 0]]) {
    let n = 1;
    for (const s of [1, -1])
      for (let rr = r + dr * s, cc = c + dc * s; cells[rr] && cells[rr][cc] && colourAt(rr, cc) === x; rr += dr * s, cc += dc * s) ++n;
    best = Math.max(best, n);
  }
  return best;
}

// The swaps that line up three or more, longest first, lowest on the board first.
export function goodSwaps(cells) {
  const swaps = [];
  for (let r = 0; r < cells.length; ++r)
    for (let c = 0; c < cells[r].length; ++c)
      for (const [dr, dc] of [[0, 1], [1, 0]]) {
        const a = {r, c}, b = {r: r + dr, c: c + dc};
        if (!cells[b.r] || !cells[b.r][b.c]) continue;
        const ca = cells[a.r][a.c], cb = cells[b.r][b.c];
        if (!ca.swappable || !cb.swappable || ca.colour === cb.colour || ca.colour < 0 || cb.colour < 0) continue;
        const length = Math.max(lineAt(cells, a, b, a.r, a.c), lineAt(cells, a, b, b.r, b.c));
        if (length >= 3) swaps.push({a, b, length, row: Math.max(a.r, b.r)});
      }
  return swaps.sort((x, y) => y.length - x.length || y.row - x.row);
}

// Plays the running puzzle until its result dialog opens; resolves to the number of drags.
export async function playToResult(page, {maxDrags = 200} = {}) {
  let drags = 0;
  for (;;) {
    const view = await h.waitFor(page, (v) => v.screen === "Orblixgamescene" && v.puzzle &&
                                      (v.puzzle.resultOpen || !v.puzzle.busy), "a board at rest", 30000);
    if (view.puzzle.resultOpen) return drags;
    if (view.puzzle.gameOver) { await new Promise((r) => setTimeout(r, 100)); continue; }
    const swaps = goodSwaps(view.puzzle.cells);
    if (swaps.length === 0) { await new Promise((r) => setTimeout(r, 100)); continue; } // a reshuffle comes
    const {a, b} = swaps[0];
    await h.drag(page, view.puzzle.cells[a.r][a.c], view.puzzle.cells[b.r][b.c]);
    if (++drags > maxDrags) throw new Error("no result after " + maxDrags + " drags");
    // The swap takes a moment to be judged.
    await h.waitFor(page, (v) => !v.puzzle || v.puzzle.busy || v.puzzle.resultOpen || v.puzzle.gameOver, "the swap", 3000).catch(() => {});
  }
}

// From the main menu into the puzzle of `level` (an index): level select,
// the level's place, the level-start dialog's play button.
export async function startLevel(page, level) {
  await h.tap(page, "play.png");
  await h.waitFor(page, h.onScreen("Orblixlevel"), "level select");
  await h.tap(page, "unlock.png", {tag: level});
  await h.tap(page, "play1.png");
  return h.waitFor(page, (v) => v.screen === "Orblixgamescene" && !v.transition && v.puzzle, "the puzzle");
}
