// Lint for the interface: the JavaScript and TypeScript recommended rules,
// the rules of React hooks, and the import rules that keep the layers
// pointing one way (see the `layer rules` below).
import js from '@eslint/js';
import Module, { createRequire } from 'node:module';
import reactHooks from 'eslint-plugin-react-hooks';

// typescript-eslint parses with the TypeScript compiler's JavaScript API,
// which TypeScript 7 (the native compiler this project type-checks with) no
// longer ships. It gets TypeScript 6, installed under the name
// typescript-eslint-api, in place of `typescript` for its own requires; the
// type check itself stays on TypeScript 7.
const require = createRequire(import.meta.url);
const typescriptApi = require.resolve('typescript-eslint-api');
const resolveFilename = Module._resolveFilename;
Module._resolveFilename = function (request, ...rest) {
  return resolveFilename.call(this, request === 'typescript' ? typescriptApi : request, ...rest);
};
const { default: tseslint } = await import('typescript-eslint');

const TESTS = ['**/*.test.ts', '**/*.test.tsx', 'testing/**'];
const SHELL_GLOBAL = '/^__SHELL(_IPC)?__$/';

/** An import specifier, relative to a file `depth` folders below ui/screens/<area>, that leaves the area for another one but documents/. */
const otherArea = (depth) => `^(\\.\\./){${depth}}(?!\\.\\.?(/|$)|documents(/|$))[^/]+`;

/** `@typescript-eslint/no-restricted-imports` with regex patterns, each with its message. */
const forbid = (...patterns) => ({
  '@typescript-eslint/no-restricted-imports': [
    'error',
    { patterns: patterns.map(([regex, message, allowTypeImports = false]) => ({ regex, message, allowTypeImports })) },
  ],
});

export default tseslint.config(
  { ignores: ['node_modules/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['**/*.{ts,tsx}'],
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      '@typescript-eslint/no-unused-vars': [
        'error',
        { argsIgnorePattern: '^_', varsIgnorePattern: '^_', destructuredArrayIgnorePattern: '^_' },
      ],
    },
  },
  {
    files: ['eslint.config.js'],
    languageOptions: { globals: { console: 'readonly' } },
  },

  // ---------------------------------------------------------- layer rules
  // Only ui/shell/host touches the globals the host injects; the test doubles
  // that stand in for the host set them up.
  {
    files: ['**/*.{ts,tsx}'],
    ignores: ['shell/host/**', ...TESTS],
    rules: {
      'no-restricted-syntax': [
        'error',
        {
          selector: `Identifier[name=${SHELL_GLOBAL}]`,
          message: 'Only ui/shell/host touches the host globals: use ui/shell/host/native.',
        },
        {
          selector: `Literal[value=${SHELL_GLOBAL}]`,
          message: 'Only ui/shell/host touches the host globals: use ui/shell/host/native.',
        },
      ],
    },
  },
  // The business rules are plain functions: no React, no host, no frame; a
  // multi-row operation takes the `tx` of its transaction and cannot reach
  // entityApi or open a transaction of its own.
  {
    files: ['data/rules/**/*.{ts,tsx}'],
    ignores: TESTS,
    rules: forbid(
      [
        '^(react|react-dom|react-router|lucide-react)(/|$)',
        'Business rules use no React: move the view to a screen or a widget.',
      ],
      [
        '(^|/)(shell|screens|settings|i18n)(/|$)',
        'Business rules depend only on ui/data: no shell, host, screen, settings or texts.',
      ],
      [
        '(^|/)store/(entityApi|database|sqlAdapter|storageAdapter|lock)$',
        'Business rules take the `tx` of their transaction: use tx, not the store.',
      ],
      [
        '(^|/)store/transaction$',
        'Business rules take the `tx` handed to them: only the type Tx may be imported.',
        true,
      ],
    ),
  },
  // The operations that open their own unit (a stock move, a document save)
  // sit beside the rules: they run the rules' `…On` forms inside `transaction`
  // and read through entityApi what must be read before the unit. Like the
  // rules, they use no React and reach the host only through the store.
  {
    files: ['data/ops/**/*.{ts,tsx}'],
    ignores: TESTS,
    rules: forbid(
      [
        '^(react|react-dom|react-router|lucide-react)(/|$)',
        'Operations use no React: move the view to a screen or a widget.',
      ],
      [
        '(^|/)(shell|screens|settings|i18n)(/|$)',
        'Operations depend only on ui/data: no shell, host, screen, settings or texts.',
      ],
      [
        '(^|/)store/(database|sqlAdapter|storageAdapter|lock)$',
        'Operations write through transaction and read through entityApi, not the adapters.',
      ],
    ),
  },
  // The data layer reaches the host through ui/shell/host only, and never the
  // frame, the screens or the settings that use it.
  {
    files: ['data/store/**/*.{ts,tsx}'],
    ignores: TESTS,
    rules: forbid(
      ['(^|/)shell/(?!host/)', 'ui/data reaches the shell through ui/shell/host only.'],
      ['(^|/)(screens|settings)(/|$)', 'ui/data never imports screens or settings.'],
    ),
  },
  // The shell knows the areas only through the registry's glob.
  {
    files: ['shell/**/*.{ts,tsx}'],
    ignores: TESTS,
    rules: forbid([
      '(^|/)(screens|settings)(/|$)',
      'The shell finds the areas through the route registry, never by import.',
    ]),
  },
  // A screen never imports another area's files; documents/ is made to be shared.
  ...[1, 2, 3].map((depth) => ({
    files: [`screens/*/${'*/'.repeat(depth - 1)}*.{ts,tsx}`],
    ignores: TESTS,
    rules: forbid([
      otherArea(depth),
      "A screen never imports another area's files: share through ui/data/rules, ui/shell/widgets or ui/screens/documents.",
    ]),
  })),
);
