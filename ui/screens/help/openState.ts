// Which rows of the help centre are open. While the search field holds any
// text (blanks too) every row is drawn open; while it is empty every row is
// closed. A click on a question flips that row, and the flip lasts until the
// field's emptiness changes: the flips are kept per emptiness epoch, and a
// new epoch starts with none.

export interface HelpViewState {
  query: string;
  /** Counts the changes of the field's emptiness. */
  epoch: number;
  /** The rows the user flipped during this epoch: item id → open. */
  flipped: Readonly<Record<string, boolean>>;
}

export type HelpViewAction = { type: 'query'; query: string } | { type: 'toggle'; id: string };

export const initialHelpView: HelpViewState = { query: '', epoch: 0, flipped: {} };

export function isOpen(state: HelpViewState, id: string): boolean {
  return state.flipped[id] ?? state.query !== '';
}

export function helpViewReducer(state: HelpViewState, action: HelpViewAction): HelpViewState {
  if (action.type === 'toggle') {
    return { ...state, flipped: { ...state.flipped, [action.id]: !isOpen(state, action.id) } };
  }
  if ((action.query === '') === (state.query === '')) return { ...state, query: action.query };
  return { query: action.query, epoch: state.epoch + 1, flipped: {} };
}
