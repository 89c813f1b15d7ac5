import { boot } from '../shell/boot';
import './style.css';

void boot(document.getElementById('root')!);
