import { describe, expect, it } from 'vitest';
import { paginate, splitRows } from './sheetPages';

// Pages of 100 pixels; the table's heading is 10 high.
const page = (firstRowTop: number, rowHeights: number[], tailHeight: number) =>
  paginate({ firstRowTop, rowHeights, headHeight: 10, tailHeight }, 100);

describe('paginate', () => {
  it.each([
    ['everything on one page, ending on its last pixel', page(40, [20, 20], 20), { breaks: [], tailBreak: false }],
    [
      'a row that would cross the foot starts the next page',
      page(40, [20, 20, 20, 20], 10),
      { breaks: [3], tailBreak: false },
    ],
    // After a break a page holds the heading (10) and four rows of 20 (90), not five.
    [
      'each further page starts below the heading',
      page(90, [10, 20, 20, 20, 20, 20], 0),
      { breaks: [1, 5], tailBreak: false },
    ],
    [
      'totals that do not fit under the last row go to a page of their own',
      page(40, [20, 20], 21),
      { breaks: [], tailBreak: true },
    ],
    ['totals after a break are measured from the new page', page(80, [20, 20], 60), { breaks: [1], tailBreak: false }],
    [
      'a row taller than a page stays alone on its page',
      page(10, [20, 150, 20], 0),
      { breaks: [1, 2], tailBreak: false },
    ],
    [
      'a first row that does not fit under the headings is not moved to an empty page',
      page(95, [20], 0),
      { breaks: [], tailBreak: true },
    ],
  ])('%s', (_, pages, expected) => {
    expect(pages).toEqual(expected);
  });
});

describe('splitRows', () => {
  it('cuts the rows at each break, keeping every row once and in order', () => {
    expect(splitRows([0, 1, 2, 3, 4], [2, 4])).toEqual([[0, 1], [2, 3], [4]]);
    expect(splitRows([0, 1], [])).toEqual([[0, 1]]);
    expect(splitRows([], [])).toEqual([[]]);
  });
});
