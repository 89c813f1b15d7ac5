import { ChevronDown, CircleHelp, Search } from 'lucide-react';
import { Fragment, useMemo, useReducer, type ReactNode } from 'react';
import { Link } from 'react-router';
import { useI18n } from '../../i18n/I18nProvider';
import { PageHeader } from '../../shell/frame/PageHeader';
import { Card } from '../../shell/widgets/Card';
import { renderBold } from '../../shell/widgets/renderBold';
import { SearchField } from '../../shell/widgets/SearchField';
import { helpViewReducer, initialHelpView, isOpen } from './openState';
import { searchHelp, searchIndex } from './search';
import { helpSections, type AnswerBlock, type HelpItem, type HelpSection, type Inline } from './sections';
import { keepPunctuationAttached as attach } from './typography';
import { textIsolate } from '../../shell/format';

/** The help centre: a searchable guide of questions and answers. */
export default function HelpScreen() {
  const { t } = useI18n();
  const sections = useMemo(() => helpSections(t), [t]);
  const index = useMemo(() => searchIndex(sections), [sections]);
  const [view, dispatch] = useReducer(helpViewReducer, initialHelpView);
  const shown = useMemo(() => searchHelp(sections, index, view.query), [sections, index, view.query]);
  const typing = view.query !== '';

  return (
    <section className="screen" data-screen="help">
      <PageHeader title={t('help.title')} subtitle={t('help.subtitle')} />
      <div className="mx-auto max-w-6xl space-y-6 p-6">
        <Card className="p-6">
          <div className="flex items-center gap-3">
            <div className="flex size-10 shrink-0 items-center justify-center rounded-xl bg-primary/10 text-primary">
              <CircleHelp size={22} aria-hidden />
            </div>
            <div className="min-w-0">
              <h2 className="text-lg font-bold text-ink">{t('help.center')}</h2>
              <p className="text-sm text-slate-500">{t('help.intro')}</p>
            </div>
          </div>
          <SearchField
            className="mt-4"
            name="help-search"
            value={view.query}
            onChange={(query) => dispatch({ type: 'query', query })}
            label={t('help.search_placeholder')}
            placeholder={t('help.search_placeholder')}
            clearLabel={t('help.clear_search')}
          />
          {typing && (
            <p className="help-count mt-3 text-sm text-slate-500 [overflow-wrap:anywhere]" aria-live="polite">
              {shown.count === 0
                ? t('help.no_result')
                : attach(t('help.results', { n: shown.count, query: textIsolate(view.query.trim()) }))}
            </p>
          )}
        </Card>

        {shown.count === 0 ? (
          <Card className="help-no-answer flex flex-col items-center gap-3 px-6 py-12 text-center">
            <Search size={48} className="text-slate-300" aria-hidden />
            <p className="text-sm text-slate-500">{t('help.no_answer')}</p>
          </Card>
        ) : (
          <div className="grid grid-cols-1 items-start gap-6 lg:grid-cols-2">
            {shown.sections.map((section) => (
              <SectionCard
                key={section.id}
                section={section}
                // Rows are keyed by the emptiness epoch: each flip of the field starts them afresh.
                epoch={view.epoch}
                open={(id) => isOpen(view, id)}
                onToggle={(id) => dispatch({ type: 'toggle', id })}
              />
            ))}
          </div>
        )}
      </div>
    </section>
  );
}

function SectionCard({
  section,
  epoch,
  open,
  onToggle,
}: {
  section: HelpSection;
  epoch: number;
  open: (id: string) => boolean;
  onToggle: (id: string) => void;
}) {
  return (
    <Card className="help-section p-5">
      <h2 className="mb-3 text-xs font-bold tracking-wider text-slate-500 uppercase rtl:tracking-normal">
        {attach(section.title)}
      </h2>
      <ul className="divide-y divide-line overflow-hidden rounded-lg border border-line">
        {section.items.map((item) => (
          <ItemRow key={`${epoch}:${item.id}`} item={item} open={open(item.id)} onToggle={() => onToggle(item.id)} />
        ))}
      </ul>
    </Card>
  );
}

function ItemRow({ item, open, onToggle }: { item: HelpItem; open: boolean; onToggle: () => void }) {
  const answerId = `help-answer-${item.id}`;
  return (
    <li className="help-item" data-item={item.id}>
      <button
        type="button"
        aria-expanded={open}
        aria-controls={answerId}
        onClick={onToggle}
        className="flex w-full items-center gap-3 px-4 py-3 text-start text-sm font-semibold text-ink hover:bg-surface"
      >
        <span className="min-w-0 flex-1">{attach(item.q)}</span>
        <ChevronDown
          size={18}
          className={`shrink-0 text-slate-400 transition-transform ${open ? 'rotate-180' : ''}`}
          aria-hidden
        />
      </button>
      {open && (
        <div id={answerId} className="space-y-2 px-4 pb-4 text-sm leading-relaxed text-slate-600 [&_strong]:text-ink">
          {item.answer.map((block, i) => (
            <Block key={i} block={block} />
          ))}
        </div>
      )}
    </li>
  );
}

function Block({ block }: { block: AnswerBlock }) {
  if (block.kind === 'paragraph') {
    return (
      <p>
        <Inlines content={block.content} />
      </p>
    );
  }
  const List = block.kind === 'bullets' ? 'ul' : 'ol';
  return (
    <List className={`space-y-1 ps-5 ${block.kind === 'bullets' ? 'list-disc' : 'list-decimal'}`}>
      {block.items.map((content, i) => (
        <li key={i}>
          <Inlines content={content} />
        </li>
      ))}
    </List>
  );
}

function Inlines({ content }: { content: readonly Inline[] }) {
  return content.map((piece, i) =>
    piece.kind === 'text' ? (
      <Fragment key={i}>{renderBold(attach(piece.text))}</Fragment>
    ) : (
      <HelpLink key={i} to={piece.to}>
        {piece.label}
      </HelpLink>
    ),
  );
}

/** A link to a screen of the program, followed through the router without loading a page. */
export function HelpLink({ to, children }: { to: string; children?: ReactNode }) {
  return (
    <Link to={to} className="font-semibold text-primary hover:underline">
      {children}
    </Link>
  );
}
